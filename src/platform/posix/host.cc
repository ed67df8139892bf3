#include "platform/posix/host.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

// The root, as read from the environment and opened for this process.
struct Root {
  bool read = false;
  std::string dir;  // ROSTERHOP_ROOT; "" for the host's "/"
  int fd = -1;      // open on dir once an open has succeeded
};

// The root of this process, read from the environment at the first call.
Root& processRoot() {
  static Root root;
  if (!root.read) {
    const char* variable = std::getenv("ROSTERHOP_ROOT");
    root.dir = variable ? variable : "";
    // A root of '/'s alone is the host's own.
    if (root.dir.find_first_not_of('/') == std::string::npos) root.dir.clear();
    root.read = true;
  }
  return root;
}

// The root's descriptor, opened at the first call that needs it; a failed
// open is tried again by the next call. -1 with errno set when it fails.
int rootDescriptor(Root& root) {
  if (root.fd < 0) {
    const char* dir = root.dir.c_str();
    root.fd = hostCall(HostCall::Open, dir, [&] { return openat(AT_FDCWD, dir, O_PATH | O_DIRECTORY | O_CLOEXEC); });
  }
  return root.fd;
}

// How many times in all an open is tried while the kernel returns EAGAIN,
// as it does when a rename or a mount anywhere on the system races with its
// resolution of "..". The pause before each new try doubles, from 1 µs: a
// mount that copies a large tree of mounts keeps the race going for a while,
// and all the tries take about 30 ms at most.
constexpr int resolveTries = 16;

// The host path of what fd is open on, as the kernel gives it.
status_t hostPathOfDescriptor(int fd, std::string* path) {
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  char target[PATH_MAX];
  ssize_t size = hostCall(HostCall::ReadLink, fd, [&] { return readlink(proc.c_str(), target, sizeof target); });
  if (size < 0) return statusFromErrno(errno);
  if (static_cast<size_t>(size) >= sizeof target) return B_NAME_TOO_LONG;
  path->assign(target, static_cast<size_t>(size));
  return B_OK;
}

status_t checkPath(const char* beosPath) {
  if (!beosPath) return B_BAD_VALUE;
  if (!*beosPath) return B_ENTRY_NOT_FOUND;
  return *beosPath == '/' ? B_OK : B_BAD_VALUE;
}

}  // namespace

status_t hostPath(const char* beosPath, std::string* host) {
  if (status_t status = checkPath(beosPath); status != B_OK) return status;
  host->assign(processRoot().dir);
  host->append(beosPath);
  return B_OK;
}

int openInRoot(const char* beosPath, int flags) {
  if (status_t status = checkPath(beosPath); status != B_OK) {
    errno = errnoFromStatus(status);
    return -1;
  }
  Root& root = processRoot();
  flags |= O_CLOEXEC;
  if (root.dir.empty())
    return hostCall(HostCall::Open, beosPath, [&] { return openat(AT_FDCWD, beosPath, flags, newFileMode()); });
  const int dir = rootDescriptor(root);
  if (dir < 0) return -1;
  open_how how = {};
  how.flags = static_cast<unsigned>(flags);
  // The kernel accepts a mode only with O_CREAT.
  how.mode = (flags & O_CREAT) != 0 ? newFileMode() : 0;
  how.resolve = RESOLVE_IN_ROOT;
  int fd = -1;
  for (int tries = 0; tries < resolveTries && fd < 0; ++tries) {
    if (tries > 0) {
      const timespec pause = {0, 1000L << (tries - 1)};
      nanosleep(&pause, nullptr);
    }
    fd = hostCall(HostCall::Open, beosPath,
                  [&] { return static_cast<int>(syscall(SYS_openat2, dir, beosPath, &how, sizeof how)); });
    if (fd < 0 && errno != EAGAIN) break;
  }
  return fd;
}

status_t pathOfDescriptor(int fd, std::string* beosPath) {
  Root& root = processRoot();
  std::string path, rootPath;
  status_t status = hostPathOfDescriptor(fd, &path);
  if (status == B_OK && !root.dir.empty())
    status = rootDescriptor(root) < 0 ? statusFromErrno(errno) : hostPathOfDescriptor(root.fd, &rootPath);
  if (status != B_OK) return status;
  // A root that is the host's "/" under another name adds no prefix.
  if (rootPath == "/") rootPath.clear();
  if (path.compare(0, rootPath.size(), rootPath) != 0 ||
      (path.size() > rootPath.size() && path[rootPath.size()] != '/'))
    return B_ENTRY_NOT_FOUND;
  *beosPath = path.size() == rootPath.size() ? "/" : path.substr(rootPath.size());
  return B_OK;
}

void forgetRoot() {
  Root& root = processRoot();
  if (root.fd >= 0) hostCall(HostCall::Close, root.fd, [&] { return close(root.fd); });
  root = Root();
}

EntryDirectory::EntryDirectory(const char* beosPath) {
  if ((status = checkPath(beosPath)) != B_OK) return;
  const std::string whole = beosPath;
  size_t end = whole.find_last_not_of('/');
  size_t slash = end == std::string::npos ? 0 : whole.rfind('/', end);
  path = slash == 0 ? "/" : whole.substr(0, slash);
  name = end == std::string::npos ? "." : whole.substr(slash + 1, end - slash);
  fd = openInRoot(path.c_str(), O_PATH | O_DIRECTORY);
  status = fd < 0 ? statusFromErrno(errno) : B_OK;
}

EntryDirectory::~EntryDirectory() {
  if (fd >= 0) hostCall(HostCall::Close, fd, [&] { return close(fd); });
}

}  // namespace platform
