// Nodes: opening, closing, stat, sync, permissions and ownership.
#include <Directory.h>
#include <Node.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/host_calls.h"
#include "platform/posix/host.h"

using platform::hostCall;
using platform::HostCall;
using platform::hostStatus;
using platform::statusFromErrno;

namespace {

// Opens path within the open directory dirFd, whose BeOS path is prefix. A
// plain name is opened with openat in that directory, which spares the host
// a lookup of every directory on the way for each file in it. A longer path,
// or a final link to follow, is resolved from the root as any other path,
// so that a link's absolute target is a BeOS path here too.
int openInDirectory(int dirFd, const std::string& prefix, const char* path, int flags) {
  if (!std::strchr(path, '/') && std::strcmp(path, ".") != 0 && std::strcmp(path, "..") != 0) {
    int fd = hostCall(HostCall::Open, path,
                      [&] { return openat(dirFd, path, flags | O_NOFOLLOW | O_CLOEXEC, platform::newFileMode()); });
    if (fd >= 0 || errno != ELOOP || (flags & O_NOFOLLOW) != 0) return fd;
  }
  return platform::openInRoot((prefix + "/" + path).c_str(), flags);
}

}  // namespace

BNode::BNode() = default;

BNode::~BNode() { Close(); }

status_t BNode::InitCheck() const { return status_; }

// A node that is not open returns the status of its open, as Haiku's does.
status_t BNode::GetStat(struct stat* st) const {
  ForgetValue();
  if (fd_ < 0) return status_;
  if (!st) return B_BAD_VALUE;
  return hostStatus(HostCall::Stat, fd_, [&] { return fstat(fd_, st); });
}

// O_NONBLOCK: a node is opened only for its attributes and stat, and a
// FIFO must not stop the run waiting for a writer. O_NOFOLLOW makes that
// open fail on a final symbolic link, which is then opened itself as an
// O_PATH descriptor.
status_t BNode::SetTo(const BDirectory* dir, const char* path) {
  if (!dir || !path || *path == '/') {
    Unset();
    return status_ = B_BAD_VALUE;
  }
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
  const std::string* prefix = dir ? dir->EntryPrefix() : nullptr;
  if (dir && !prefix) return status_ = B_BAD_VALUE;
  int fd = dir ? openInDirectory(static_cast<const BNode*>(dir)->fd_, *prefix, path, flags)
               : platform::openInRoot(path, flags);
  if (fd < 0) return status_ = statusFromErrno(errno);
  fd_ = fd;
  return status_ = B_OK;
}

void BNode::Close() {
  ForgetValue();
  if (fd_ >= 0) {
    // Nothing written through a node is lost when close fails, so no caller
    // needs its result.
    hostCall(HostCall::Close, fd_, [&] { return close(fd_); });
  }
  fd_ = -1;
  link_ = false;
  attrNames_.clear();
  attrsListed_ = false;
}

// A change to a node gives B_FILE_ERROR when none is open, as Haiku's does.
status_t BNode::Sync() {
  ForgetValue();
  if (fd_ < 0) return B_FILE_ERROR;
  return hostStatus(HostCall::Fsync, fd_, [&] { return fsync(fd_); });
}

int BNode::Dup() {
  ForgetValue();
  if (fd_ < 0) {
    errno = EBADF;
    return -1;
  }
  return hostCall(HostCall::Dup, fd_, [&] { return dup(fd_); });
}

// The node's own descriptor: a lock taken through it is the node's open
// file's, as one through a Dup would be, and costs no dup and close.
int platform::host::borrow(BNode& node) {
  node.ForgetValue();
  if (node.fd_ < 0) errno = EBADF;
  return node.fd_;
}

void platform::host::giveBack(int) {}

// Through the descriptor itself, so that a symbolic link's own owner
// changes.
status_t BNode::ChangeOwner(uid_t owner, gid_t group) {
  ForgetValue();
  if (fd_ < 0) return B_FILE_ERROR;
  return hostStatus(HostCall::Chown, fd_, [&] { return fchownat(fd_, "", owner, group, AT_EMPTY_PATH); });
}

status_t BNode::ChangePermissions(mode_t permissions) {
  ForgetValue();
  if (fd_ < 0) return B_FILE_ERROR;
  return hostStatus(HostCall::Chmod, fd_, [&] { return fchmod(fd_, permissions); });
}
