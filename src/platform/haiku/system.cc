// On Haiku a BeOS path is a host path, and a status is an errno.
#include "platform/system.h"

#include <Errors.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#ifdef HAIKU_HOST_PLATFORM_LINUX
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#else
#include <fs_info.h>
#endif

#include "platform/host_calls.h"

#ifdef HAIKU_HOST_PLATFORM_LINUX
// Haiku's kits on a Linux host mask a new file's mode with their own umask
// (DEFFILEMODE & ~__gUmask), which the host's umask() never sets.
extern mode_t __gUmask;
#endif

namespace platform {

#ifdef HAIKU_HOST_PLATFORM_LINUX
CreationMask::CreationMask(mode_t masked) : previous_(__gUmask) { __gUmask |= masked; }

CreationMask::~CreationMask() { __gUmask = previous_; }
#else
// Haiku's umask() sets the mask that its BFile masks a new file's mode with.
CreationMask::CreationMask(mode_t masked) : previous_(::umask(0)) { ::umask(previous_ | masked); }

CreationMask::~CreationMask() { ::umask(previous_); }
#endif

const char* beApi() { return "Haiku's kits, revision " ROSTERHOP_HAIKU_REVISION; }

// Set when not empty, as our layer reads it.
const char* conversionRefusal() {
  const char* root = std::getenv("ROSTERHOP_ROOT");
  if (!root || !*root) return nullptr;
  return "ROSTERHOP_ROOT is set, but this build on Haiku's kits does not use it: /boot is the system's own";
}

std::string hostPathOf(const char* beosPath) { return beosPath ? beosPath : ""; }

// Haiku's statuses are its errno values.
bool isUnsupported(status_t status) { return status == ENOSYS || status == ENOTSUP || status == EOPNOTSUPP; }

std::string reasonOf(status_t status) {
#ifdef HAIKU_HOST_PLATFORM_LINUX
  // The kits keep Haiku's statuses on a Linux host; std::strerror would take
  // them for the host's errno values.
  return _haiku_build_strerror(status);
#else
  return std::strerror(status);
#endif
}

// Paths are the system's own: nothing resolves them within a root.
const char* whatTheRootNeeds(status_t) { return nullptr; }

std::string reasonOfErrno(int err) { return reasonOf(err != 0 ? host::statusOf(err) : B_IO_ERROR); }

status_t volumeHoldsAttributes(const char* beosPath) {
#ifdef HAIKU_HOST_PLATFORM_LINUX
  // The kits keep attributes as the host's extended attributes.
  if (listxattr(beosPath, nullptr, 0) >= 0) return B_OK;
  return errno == ENOTSUP ? B_NOT_SUPPORTED : host::statusOf(errno);
#else
  fs_info info;
  if (fs_stat_dev(dev_for_path(beosPath), &info) != 0) return host::statusOf(errno);
  return (info.flags & B_FS_HAS_ATTR) != 0 ? B_OK : B_NOT_SUPPORTED;
#endif
}

namespace host {

int open(const char* beosPath, int flags) { return ::open(beosPath, flags); }

int flock(int fd, int operation) { return ::flock(fd, operation); }

int fstat(int fd, struct stat* st) { return ::fstat(fd, st); }

int syncfs(int fd) {
#ifdef HAIKU_HOST_PLATFORM_LINUX
  return ::syncfs(fd);
#else
  // Haiku has no sync of one volume; its sync() commits every journal.
  (void)fd;
  sync();
  return 0;
#endif
}

void close(int fd) { ::close(fd); }

int borrow(BNode& node) { return dup(node); }

void giveBack(int fd) { ::close(fd); }

#ifdef HAIKU_HOST_PLATFORM_LINUX
// The kits keep files as host files, with the host's ACLs.
ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) { return ::fgetxattr(fd, name, value, size); }

int fsetxattr(int fd, const char* name, const void* value, size_t size) {
  return ::fsetxattr(fd, name, value, size, 0);
}

int fremovexattr(int fd, const char* name) { return ::fremovexattr(fd, name); }
#else
// Haiku keeps no ACLs.
ssize_t fgetxattr(int, const char*, void*, size_t) {
  errno = ENOTSUP;
  return -1;
}

int fsetxattr(int, const char*, const void*, size_t) {
  errno = ENOTSUP;
  return -1;
}

int fremovexattr(int, const char*) {
  errno = ENOTSUP;
  return -1;
}
#endif

int fchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }

int fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }

#ifdef HAIKU_HOST_PLATFORM_LINUX
// The kits keep files as host files, and a node's Dup is a host descriptor.
bool isAppendOnly(int fd) {
  int flags = 0;
  return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL);
}
#else
// Haiku has no append-only directories.
bool isAppendOnly(int) { return false; }
#endif

#ifdef HAIKU_HOST_PLATFORM_LINUX
mode_t createMode() { return DEFFILEMODE & ~__gUmask; }

gid_t groupOfNewFile(const struct stat& directory) {
  return (directory.st_mode & S_ISGID) != 0 ? directory.st_gid : getegid();
}
#else
// Haiku masks the mode with its umask itself, and its kernel adds nothing.
mode_t createMode() { return DEFFILEMODE & ~umask(); }

// BFS gives a new file its creator's group, whatever the directory's bits.
gid_t groupOfNewFile(const struct stat&) { return getegid(); }
#endif

// errno is a status already: Haiku's, also where its kits run on another
// host, whose errno they give as Haiku's.
status_t statusOf(int err) { return err == 0 ? B_ERROR : err; }

}  // namespace host

}  // namespace platform
