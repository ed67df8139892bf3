// File locks, and making a volume durable: shared by every build, over the
// host calls each build makes its own way.
#include <Node.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>

#include "platform/host_calls.h"
#include "platform/system.h"

namespace platform {

int host::dup(BNode& node) {
  errno = 0;
  int fd = node.Dup();
  // Haiku's kits give no reason for a failed Dup.
  if (fd < 0 && errno == 0) errno = EBADF;
  return fd;
}

namespace {

// Takes the lock (LOCK_EX or LOCK_SH) through fd, waiting or not; fd stays
// open either way.
status_t lockThrough(int fd, int operation, bool wait) {
  // Polled, since a blocking flock would be restarted after a caught
  // interrupt (SA_RESTART) instead of returning.
  const struct timespec pause = {0, 10 * 1000 * 1000};
  while (host::flock(fd, operation | LOCK_NB) < 0) {
    const int err = errno;
    if (wait && err == EWOULDBLOCK && !interrupted()) {
      nanosleep(&pause, nullptr);
      continue;
    }
    status_t status = host::statusOf(err);
    if (err == EWOULDBLOCK) status = wait ? B_INTERRUPTED : B_BUSY;
    // File systems without locks (NFS without a lock manager, some FUSE);
    // EINVAL means that only for a regular file.
    struct stat st;
    if (err == ENOLCK || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS ||
        (err == EINVAL && host::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)))
      status = B_NOT_SUPPORTED;
    return status;
  }
  return B_OK;
}

}  // namespace

FileLock::~FileLock() {
  if (fd_ >= 0) host::close(fd_);
}

status_t FileLock::Take(const char* beosPath) {
  int fd = host::open(beosPath, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return host::statusOf(errno);
  return Keep(fd, lockThrough(fd, LOCK_EX, false));
}

status_t FileLock::Take(BNode& node) { return TakeOf(node, LOCK_EX, false); }

status_t FileLock::Wait(BNode& node) { return TakeOf(node, LOCK_EX, true); }

status_t FileLock::WaitWhileOpen(BNode& node) { return HoldWhileOpen(node, LOCK_EX); }

status_t FileLock::Share(BNode& node) { return HoldWhileOpen(node, LOCK_SH); }

status_t FileLock::TakeOf(BNode& node, int operation, bool wait) {
  int fd = host::dup(node);
  if (fd < 0) return host::statusOf(errno);
  return Keep(fd, lockThrough(fd, operation, wait));
}

// A lock is the open file's, so the node's own descriptor holds it until
// the node's close.
status_t FileLock::HoldWhileOpen(BNode& node, int operation) {
  int fd = host::borrow(node);
  if (fd < 0) return host::statusOf(errno);
  status_t status = lockThrough(fd, operation, true);
  host::giveBack(fd);
  return status;
}

status_t FileLock::Keep(int fd, status_t status) {
  if (status != B_OK) {
    host::close(fd);
    return status;
  }
  if (fd_ >= 0) host::close(fd_);
  fd_ = fd;
  return B_OK;
}

status_t syncVolume(BNode& node) {
  int fd = host::dup(node);
  if (fd < 0) return host::statusOf(errno);
  status_t status = host::syncfs(fd) < 0 ? host::statusOf(errno) : B_OK;
  host::close(fd);
  return status;
}

}  // namespace platform
