// On Haiku a BeOS path is the path itself, and a status is an errno.
#include "platform/system.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
  return Hold(fd);
}

status_t FileLock::Create(const char* beosPath) {
  int fd = open(beosPath, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return lastFailure();
  status_t status = Hold(fd);
  // Taken for a leftover and removed before this lock was held, the file
  // is no longer what the path names, and its lock tells nobody anything.
  struct stat held, atPath;
  if (status == B_OK && (fstat(fd, &held) < 0 || lstat(beosPath, &atPath) < 0)) status = lastFailure();
  if (status == B_ENTRY_NOT_FOUND || (status == B_OK && (held.st_ino != atPath.st_ino || held.st_dev != atPath.st_dev)))
    status = B_BUSY;
  if (status == B_OK) return B_OK;
  if (fd_ == fd) {
    close(fd_);
    fd_ = -1;
  }
  // Made here and not kept: only another run that took it removes it.
  if (status != B_BUSY) unlink(beosPath);
  return status;
}

status_t FileLock::Hold(int fd) {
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
