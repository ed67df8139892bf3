// On Haiku a BeOS path is the path itself, and a status is an errno.
#include "platform/system.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>

#include <Errors.h>

namespace platform {

std::string hostPathOf(const char* beosPath) { return beosPath ? beosPath : ""; }

std::string reasonOf(status_t status) {
#ifdef HAIKU_HOST_PLATFORM_LINUX
  // Haiku's kits built for a Linux host keep Haiku's statuses, and their C
  // library turns one into the host's errno for its strerror (a remapping
  // that the C++ library's <cstring> undoes for std::strerror).
  return _haiku_build_strerror(status);
#else
  return std::strerror(status);
#endif
}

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
