#include "platform/system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>

#include "platform/host_calls.h"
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

namespace host {

status_t pathOf(const char* beosPath, std::string* host) { return hostPath(beosPath, host); }

int open(const char* hostPath, int flags) {
  return hostCall(HostCall::Open, hostPath, [&] { return ::open(hostPath, flags); });
}

int flock(int fd, int operation) {
  return hostCall(HostCall::Lock, fd, [&] { return ::flock(fd, operation); });
}

int fstat(int fd, struct stat* st) {
  return hostCall(HostCall::Stat, fd, [&] { return ::fstat(fd, st); });
}

int syncfs(int fd) {
  return hostCall(HostCall::Syncfs, fd, [&] { return ::syncfs(fd); });
}

// Letting go of a lock, or of a directory once synced, loses nothing when
// the close fails.
void close(int fd) {
  hostCall(HostCall::Close, fd, [&] { return ::close(fd); });
}

status_t statusOf(int err) { return statusFromErrno(err); }

}  // namespace host

}  // namespace platform
