// Nodes: opening, releasing, status, syncing, permissions and ownership.
#include <Node.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <Directory.h>
#include "platform/posix/host.h"

using platform::hostCall;
using platform::hostStatus;
using platform::HostCall;
using platform::statusFromErrno;

BNode::BNode() = default;

BNode::BNode(const char* path) { SetTo(path); }

BNode::~BNode() { Close(); }

status_t BNode::InitCheck() const { return status_; }

// Not open: the status the open gave, as Haiku's says.
status_t BNode::GetStat(struct stat* st) const {
  if (fd_ < 0) return status_;
  if (!st) return B_BAD_VALUE;
  return hostStatus(HostCall::Stat, fd_, [&] { return fstat(fd_, st); });
}

// O_NONBLOCK: a node is opened only for its attributes and status, and a
// FIFO must not stop the run waiting for a writer. A final link is refused
// by that open and then opened itself, as a descriptor that only names it.
status_t BNode::SetTo(const char* path) { return OpenNode(nullptr, path); }

status_t BNode::SetTo(const BDirectory* dir, const char* path) {
  if (!dir || !path || *path == '/') {
    Unset();
    return status_ = B_BAD_VALUE;
  }
  return OpenNode(dir, path);
}

status_t BNode::OpenNode(const BDirectory* dir, const char* path) {
  if (OpenPath(dir, path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW) == B_LINK_LIMIT &&
      OpenPath(dir, path, O_PATH | O_NOFOLLOW) == B_OK)
    link_ = true;
  return status_;
}

void BNode::Unset() {
  Close();
  status_ = B_NO_INIT;
}

status_t BNode::OpenPath(const BDirectory* dir, const char* path, int flags) {
  Unset();
  // A relative path is looked up from dir's own descriptor, which spares the
  // host a walk down every directory on the way for each file in it.
  int base = AT_FDCWD;
  std::string host;
  if (dir) {
    const BNode* directory = dir;
    base = directory->fd_;
    if (base < 0) return status_ = B_BAD_VALUE;
  } else if (status_t mapped = platform::hostPath(path, &host); mapped != B_OK) {
    return status_ = mapped;
  }
  const char* target = dir ? path : host.c_str();
  int fd = hostCall(HostCall::Open, target, [&] { return openat(base, target, flags | O_CLOEXEC, 0666); });
  if (fd < 0) return status_ = statusFromErrno(errno);
  fd_ = fd;
  return status_ = B_OK;
}

void BNode::Close() {
  if (fd_ >= 0) {
    // Nothing written through a node is lost when close fails, so its
    // result tells no caller anything.
    hostCall(HostCall::Close, fd_, [&] { return close(fd_); });
  }
  fd_ = -1;
  link_ = false;
  attrNames_.clear();
  attrsListed_ = false;
}

// What changes a node answers B_FILE_ERROR when none is open, as Haiku's.
status_t BNode::Sync() {
  if (fd_ < 0) return B_FILE_ERROR;
  return hostStatus(HostCall::Fsync, fd_, [&] { return fsync(fd_); });
}

int BNode::Dup() {
  if (fd_ < 0) {
    errno = EBADF;
    return -1;
  }
  return hostCall(HostCall::Dup, fd_, [&] { return dup(fd_); });
}

// The descriptor itself, so that a link's owner is the link's.
status_t BNode::ChangeOwner(uid_t owner, gid_t group) {
  if (fd_ < 0) return B_FILE_ERROR;
  return hostStatus(HostCall::Chown, fd_, [&] { return fchownat(fd_, "", owner, group, AT_EMPTY_PATH); });
}

status_t BNode::ChangePermissions(mode_t permissions) {
  if (fd_ < 0) return B_FILE_ERROR;
  return hostStatus(HostCall::Chmod, fd_, [&] { return fchmod(fd_, permissions); });
}
