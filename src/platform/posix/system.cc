#include "platform/system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/posix/host.h"

namespace platform {

std::string hostPathOf(const char* beosPath) {
  std::string host;
  return hostPath(beosPath, &host) == B_OK ? host : std::string(beosPath ? beosPath : "");
}

std::string reasonOf(status_t status) {
  int err = errnoFromStatus(status);
  if (err != 0) return std::strerror(err);
  switch (status) {
    case B_NO_INIT: return "Not initialized";
    case B_ERROR: return "General system error";
    default: return "Unknown error " + std::to_string(status);
  }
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
  return Hold(fd);
}

status_t FileLock::Create(const char* beosPath) {
  std::string host;
  status_t status = hostPath(beosPath, &host);
  if (status != B_OK) return status;
  const char* path = host.c_str();
  int fd = hostCall(HostCall::Open, path, [&] { return open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
  if (fd < 0) return statusFromErrno(errno);
  status = Hold(fd);
  // Taken for a leftover and removed before this lock was held, the file
  // is no longer what the path names, and its lock tells nobody anything.
  struct stat held, atPath;
  if (status == B_OK) status = hostStatus(HostCall::Stat, fd, [&] { return fstat(fd, &held); });
  if (status == B_OK) status = hostStatus(HostCall::Stat, path, [&] { return lstat(path, &atPath); });
  if (status == B_ENTRY_NOT_FOUND || (status == B_OK && (held.st_ino != atPath.st_ino || held.st_dev != atPath.st_dev)))
    status = B_BUSY;
  if (status == B_OK) return B_OK;
  if (fd_ == fd) {
    closeLock(fd_);
    fd_ = -1;
  }
  // Made here and not kept: only another run that took it removes it.
  if (status != B_BUSY) hostCall(HostCall::Unlink, path, [&] { return unlink(path); });
  return status;
}

status_t FileLock::Hold(int fd) {
  if (hostCall(HostCall::Lock, fd, [&] { return flock(fd, LOCK_EX | LOCK_NB); }) < 0) {
    status_t status = errno == EWOULDBLOCK ? B_BUSY : statusFromErrno(errno);
    closeLock(fd);
    return status;
  }
  closeLock(fd_);
  fd_ = fd;
  return B_OK;
}

}  // namespace platform
