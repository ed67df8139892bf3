#include "platform/system.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <Errors.h>

namespace platform {

namespace {

// The status of the call that just failed: on Haiku errno is one already;
// a host whose errno numbers are positive gives their negatives.
status_t lastFailure() {
  if (errno == EWOULDBLOCK) return B_BUSY;
  if (errno == 0) return B_ERROR;
  return errno < 0 ? errno : -errno;
}

}  // namespace

FileLock::~FileLock() {
  if (fd_ >= 0) close(fd_);
}

status_t FileLock::Take(const char* beosPath) {
  int fd = open(beosPath, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return lastFailure();
  if (flock(fd, LOCK_EX | LOCK_NB) < 0) {
    status_t status = lastFailure();
    close(fd);
    return status;
  }
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
  return B_OK;
}

}  // namespace platform
