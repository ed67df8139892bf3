// Nodes: opening, releasing, syncing, permissions and ownership.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/posix/host.h"
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Node.h>
#include <TypeConstants.h>

using platform::hostCall;
using platform::hostStatus;
using platform::HostCall;
using platform::statusFromErrno;

BNode::BNode() = default;

BNode::BNode(const char* path) { Open(path); }

BNode::~BNode() { Unset(); }

status_t BNode::SetTo(const char* path) { return Open(path); }

status_t BNode::SetTo(const BEntry* entry) {
  if (!entry || entry->InitCheck() != B_OK) {
    Unset();
    return status_ = B_BAD_VALUE;
  }
  return Open(entry->Path());
}

// O_NONBLOCK: a node is opened only for its attributes and metadata, and a
// FIFO among the entries must not stop the run waiting for a writer.
status_t BNode::Open(const char* path) { return OpenPath(path, O_RDONLY | O_NONBLOCK); }

void BNode::Unset() {
  Release();
  if (fd_ >= 0) {
    // Nothing written through a node is lost when close fails, so its
    // result tells no caller anything.
    hostCall(HostCall::Close, [&] { return close(fd_); });
  }
  fd_ = -1;
  status_ = B_NO_INIT;
}

status_t BNode::InitCheck() const { return status_; }

status_t BNode::OpenHost(const char* hostPath, int flags, mode_t mode) {
  Unset();
  int fd = hostCall(HostCall::Open, [&] { return open(hostPath, flags | O_CLOEXEC, mode); });
  if (fd < 0) return status_ = statusFromErrno(errno);
  fd_ = fd;
  return status_ = B_OK;
}

status_t BNode::OpenPath(const char* path, int flags, mode_t mode) {
  std::string host;
  status_t mapped = platform::hostPath(path, &host);
  if (mapped != B_OK) {
    Unset();
    return status_ = mapped;
  }
  return OpenHost(host.c_str(), flags, mode);
}

status_t BNode::GetStat(struct stat* st) const {
  if (!st) return B_BAD_VALUE;
  return platform::statField(fd_, st, [](const struct stat& own) { return own; });
}

status_t BNode::Sync() {
  if (fd_ < 0) return B_NO_INIT;
  return hostStatus(HostCall::Fsync, [&] { return fsync(fd_); });
}

namespace {

// Changes the owner, the group or both; -1 keeps one as it is.
status_t chownNode(int fd, uid_t owner, gid_t group) {
  if (fd < 0) return B_NO_INIT;
  return hostStatus(HostCall::Chown, [&] { return fchown(fd, owner, group); });
}

}  // namespace

status_t BNode::GetPermissions(mode_t* permissions) const {
  return platform::statField(fd_, permissions, [](const struct stat& st) { return st.st_mode & 07777; });
}

status_t BNode::SetPermissions(mode_t permissions) {
  if (fd_ < 0) return B_NO_INIT;
  return hostStatus(HostCall::Chmod, [&] { return fchmod(fd_, permissions & 07777); });
}

status_t BNode::GetOwner(uid_t* owner) const {
  return platform::statField(fd_, owner, [](const struct stat& st) { return st.st_uid; });
}

status_t BNode::SetOwner(uid_t owner) { return chownNode(fd_, owner, static_cast<gid_t>(-1)); }

status_t BNode::GetGroup(gid_t* group) const {
  return platform::statField(fd_, group, [](const struct stat& st) { return st.st_gid; });
}

status_t BNode::SetGroup(gid_t group) { return chownNode(fd_, static_cast<uid_t>(-1), group); }
