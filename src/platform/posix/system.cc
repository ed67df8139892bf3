#include "platform/system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>

#include "platform/posix/host.h"

namespace platform {

std::string hostPathOf(const char* beosPath) {
  std::string host;
  return hostPath(beosPath, &host) == B_OK ? host : std::string(beosPath ? beosPath : "");
}

// As Haiku's host kit tells it: the host's reason for the errno the status
// stands for, or for the status itself as a number when it stands for none.
std::string reasonOf(status_t status) {
  int err = errnoFromStatus(status);
  return std::strerror(err != 0 ? err : status);
}

namespace {

// Letting go of a lock loses nothing when the close fails.
void closeLock(int fd) {
  if (fd >= 0) hostCall(HostCall::Close, fd, [&] { return close(fd); });
}

}  // namespace

FileLock::~FileLock() { closeLock(fd_); }

status_t FileLock::Take(const char* beosPath) {
  std::string host;
  status_t status = hostPath(beosPath, &host);
  if (status != B_OK) return status;
  int fd = hostCall(HostCall::Open, host.c_str(),
                    [&] { return open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK); });
  if (fd < 0) return statusFromErrno(errno);
  if (hostCall(HostCall::Lock, fd, [&] { return flock(fd, LOCK_EX | LOCK_NB); }) < 0) {
    status = errno == EWOULDBLOCK ? B_BUSY : statusFromErrno(errno);
    closeLock(fd);
    return status;
  }
  closeLock(fd_);
  fd_ = fd;
  return B_OK;
}

}  // namespace platform
