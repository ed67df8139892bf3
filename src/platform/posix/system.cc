/*
 * Answers the program's questions about the system on Linux and wraps the descriptor calls that
 * other code makes through platform::host. System calls on an open descriptor go through hostCall,
 * tagged with their kind, and report failure through errno, which statusFromErrno turns into a
 * status. Tests and messages go the other way, from status to errno. The one piece of shared state
 * is the creation mask.
 */
#include "platform/system.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>

#include "platform/host_calls.h"
#include "platform/posix/host.h"

namespace platform {

const char* beApi() { return "our own layer over POSIX"; }

// Our layer maps every BeOS path beneath ROSTERHOP_ROOT, whatever it is.
const char* conversionRefusal() { return nullptr; }

std::string hostPathOf(const char* beosPath) {
  std::string host;
  return hostPath(beosPath, &host) == B_OK ? host : std::string(beosPath ? beosPath : "");
}

bool isUnsupported(status_t status) {
  const int err = errnoFromStatus(status);
  return err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP;
}

// As Haiku's host kit gives it: the errno's, or the status's as a number.
std::string reasonOf(status_t status) {
  int err = errnoFromStatus(status);
  // A status without a row, such as B_ERROR, is handed to strerror as a bare number.
  return std::strerror(err != 0 ? err : status);
}

const char* whatTheRootNeeds(status_t status) {
  const int err = errnoFromStatus(status);
  if (err != ENOSYS && err != EPERM) return nullptr;
  return probeRoot() == B_OK ? nullptr : "needs Linux 5.6 or later, openat2 allowed";
}

// An err of 0 would otherwise become B_ERROR, which has no errno text; B_IO_ERROR leads to EIO's.
std::string reasonOfErrno(int err) { return reasonOf(err != 0 ? host::statusOf(err) : B_IO_ERROR); }

// Opened for reading, since an O_PATH descriptor lists no extended
// attributes.
status_t volumeHoldsAttributes(const char* beosPath) {
  int fd = openInRoot(beosPath, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return statusFromErrno(errno);
  status_t status = B_OK;
  if (hostCall(HostCall::ListXattr, fd, [&] { return flistxattr(fd, nullptr, 0); }) < 0)
    status = errno == ENOTSUP ? B_NOT_SUPPORTED : statusFromErrno(errno);
  // Only after errno has been read, since closing may change it.
  host::close(fd);
  return status;
}

namespace {

mode_t creationMask = 0;

}  // namespace

mode_t newFileMode() { return 0666 & ~creationMask; }

CreationMask::CreationMask(mode_t masked) : previous_(creationMask) { creationMask |= masked; }

// Restores the saved mask instead of clearing bits, as an outer scope may mask the same ones.
// Scopes must therefore end in reverse order: under 077 new files get 0600, under a nested 0400
// they get 0200, then 0600 again.
CreationMask::~CreationMask() { creationMask = previous_; }

namespace host {

int open(const char* beosPath, int flags) { return openInRoot(beosPath, flags); }

int flock(int fd, int operation) {
  // Without the leading :: this would call the wrapper itself, endlessly.
  return hostCall(HostCall::Lock, fd, [&] { return ::flock(fd, operation); });
}

int fstat(int fd, struct stat* st) {
  return hostCall(HostCall::Stat, fd, [&] { return ::fstat(fd, st); });
}

int syncfs(int fd) {
  return hostCall(HostCall::Syncfs, fd, [&] { return ::syncfs(fd); });
}

// Closing a lock's descriptor, or a directory's once synced, loses nothing
// when the close fails.
void close(int fd) {
  hostCall(HostCall::Close, fd, [&] { return ::close(fd); });
}

ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) {
  return hostCall(HostCall::GetXattr, fd, [&] { return ::fgetxattr(fd, name, value, size); });
}

int fsetxattr(int fd, const char* name, const void* value, size_t size) {
  return hostCall(HostCall::SetXattr, fd, [&] { return ::fsetxattr(fd, name, value, size, 0); });
}

int fremovexattr(int fd, const char* name) {
  return hostCall(HostCall::RemoveXattr, fd, [&] { return ::fremovexattr(fd, name); });
}

int fchown(int fd, uid_t owner, gid_t group) {
  return hostCall(HostCall::Chown, fd, [&] { return ::fchown(fd, owner, group); });
}

int fchmod(int fd, mode_t mode) {
  return hostCall(HostCall::Chmod, fd, [&] { return ::fchmod(fd, mode); });
}

// Unlike newFileMode, this ignores the creation mask.
mode_t createMode() { return 0666; }

bool isAppendOnly(int fd) {
  int flags = 0;
  return hostCall(HostCall::Ioctl, fd, [&] { return ioctl(fd, FS_IOC_GETFLAGS, &flags); }) == 0 &&
         (flags & FS_APPEND_FL);
}

gid_t groupOfNewFile(const struct stat& directory) {
  return (directory.st_mode & S_ISGID) != 0 ? directory.st_gid : getegid();
}

status_t statusOf(int err) { return statusFromErrno(err); }

}  // namespace host

}  // namespace platform
