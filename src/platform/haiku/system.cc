#include "platform/system.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

FileLock::~FileLock() {
  if (fd_ >= 0) close(fd_);
}

status_t FileLock::Take(const char* beosPath) {
  int fd = open(beosPath, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return errno;
  if (flock(fd, LOCK_EX | LOCK_NB) < 0) {
    status_t status = errno == EWOULDBLOCK ? B_BUSY : errno;
    close(fd);
    return status;
  }
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
  return B_OK;
}

}  // namespace platform
