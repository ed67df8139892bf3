/*
 * Turns absolute BeOS paths into host paths, open descriptors, or a directory and name pair, all
 * relative to one root kept for the process. openInRoot is the base: it checks the path, then
 * opens it directly when the root is the host's own, or else through openat2 on the root's
 * descriptor. placeOf splits a path as text and opens the directory part, whereas resolveInRoot
 * walks the path itself, following links and reopening directories through openInRoot. A
 * descriptor stored in an EntryPlace belongs to it and is closed by its destructor.
 */
#include "platform/posix/host.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace platform {

namespace {

// An empty dir is a valid answer, the host's own root, so a separate flag records whether the
// environment has been read.
struct Root {
  bool read = false;
  std::string dir;  // ROSTERHOP_ROOT; "" for the host's "/"
  int fd = -1;      // open on dir once an open has succeeded
};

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

// A failed open is tried again by the next call.
int rootDescriptor(Root& root) {
  if (root.fd < 0) {
    const char* dir = root.dir.c_str();
    root.fd = hostCall(HostCall::Open, dir, [&] { return openat(AT_FDCWD, dir, O_PATH | O_DIRECTORY | O_CLOEXEC); });
  }
  return root.fd;
}

// Tries while the kernel returns EAGAIN, as when a rename or mount anywhere
// races with its resolution of "..". The pause doubles from 1 µs, since a
// mount that copies a large tree keeps the race going: about 30 ms in all.
constexpr int resolveTries = 16;

status_t checkPath(const char* beosPath) {
  if (!beosPath) return B_BAD_VALUE;
  if (!*beosPath) return B_ENTRY_NOT_FOUND;
  return *beosPath == '/' ? B_OK : B_BAD_VALUE;
}

}  // namespace

status_t hostPath(const char* beosPath, std::string* host) {
  if (status_t status = checkPath(beosPath); status != B_OK) return status;
  // The two are joined as text, with no link or ".." resolved.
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
      // The shift gives 1000 ns before the second try and 16,384,000 ns before the sixteenth. With
      // more than 21 tries, the shift would reach 20 and the nanoseconds pass the 999,999,999 that
      // nanosleep accepts.
      const timespec pause = {0, 1000L << (tries - 1)};
      nanosleep(&pause, nullptr);
    }
    fd = hostCall(HostCall::Open, beosPath,
                  [&] { return static_cast<int>(syscall(SYS_openat2, dir, beosPath, &how, sizeof how)); });
    // Only EAGAIN is worth another try. Any other error ends the loop at once with its errno kept
    // for the caller.
    if (fd < 0 && errno != EAGAIN) break;
  }
  return fd;
}

status_t probeRoot() {
  if (processRoot().dir.empty()) return B_OK;
  int fd = openInRoot("/", O_PATH | O_DIRECTORY);
  if (fd < 0) return statusFromErrno(errno);
  hostCall(HostCall::Close, fd, [&] { return close(fd); });
  return B_OK;
}

void forgetRoot() {
  Root& root = processRoot();
  if (root.fd >= 0) hostCall(HostCall::Close, root.fd, [&] { return close(root.fd); });
  // Clearing the read flag as well makes the next call take ROSTERHOP_ROOT from the environment
  // again.
  root = Root();
}

EntryPlace::~EntryPlace() {
  if (fd >= 0) hostCall(HostCall::Close, fd, [&] { return close(fd); });
}

status_t placeOf(const char* beosPath, EntryPlace* place) {
  if (status_t status = checkPath(beosPath); status != B_OK) return status;
  const std::string whole = beosPath;
  // For "/boot/home/", end is 9, the last letter, and slash is 5, which gives the directory
  // "/boot" and the name "home". A path of slashes alone has no such end and becomes "." in "/".
  size_t end = whole.find_last_not_of('/');
  size_t slash = end == std::string::npos ? 0 : whole.rfind('/', end);
  place->dir = slash == 0 ? "/" : whole.substr(0, slash);
  place->name = end == std::string::npos ? "." : whole.substr(slash + 1, end - slash);
  place->fd = openInRoot(place->dir.c_str(), O_PATH | O_DIRECTORY);
  return place->fd < 0 ? statusFromErrno(errno) : B_OK;
}

namespace {

// Linux's limit on the links one lookup follows.
constexpr int linkHops = 40;

// Puts path's components, front first, before those in names.
void prependComponents(const std::string& path, std::deque<std::string>* names) {
  // The components are gathered in order and inserted as one run, since pushing each to the front
  // would reverse them. Empty ones are dropped, so "//a/b/" gives "a" and "b".
  std::deque<std::string> ahead;
  for (size_t at = 0; at < path.size();) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    if (end > at) ahead.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  names->insert(names->begin(), ahead.begin(), ahead.end());
}

std::string joined(const std::vector<std::string>& names) {
  std::string path;
  for (const std::string& name : names) path += "/" + name;
  return path.empty() ? "/" : path;
}

// Opened anew within the root: after "..", or a link's absolute target.
status_t reopen(const std::vector<std::string>& names, int* fd) {
  if (*fd >= 0) hostCall(HostCall::Close, *fd, [&] { return close(*fd); });
  *fd = openInRoot(joined(names).c_str(), O_PATH | O_DIRECTORY);
  return *fd < 0 ? statusFromErrno(errno) : B_OK;
}

}  // namespace

// Keeps three things in step: ahead holds the components still to walk, done the link-free
// directories already entered, and fd is open on the directory done spells. The place must be
// fresh, since exists and followed are set to true here but never back to false. On an early
// return fd stays in the place, whose destructor closes it.
status_t resolveInRoot(const char* beosPath, bool follow, EntryPlace* place) {
  if (status_t status = checkPath(beosPath); status != B_OK) return status;
  std::deque<std::string> ahead;
  prependComponents(beosPath, &ahead);
  std::vector<std::string> done;  // the directories resolved so far
  int& fd = place->fd;
  status_t status = reopen(done, &fd);
  int hops = 0;
  bool named = false;
  while (status == B_OK && !ahead.empty()) {
    const std::string name = ahead.front();
    ahead.pop_front();
    const bool last = ahead.empty();
    if (name == ".") continue;
    if (name == "..") {
      // At the root there is nothing to pop, so ".." stays there, as it does for the kernel.
      if (!done.empty()) done.pop_back();
      status = reopen(done, &fd);
      continue;
    }
    if (name.size() > NAME_MAX) return B_NAME_TOO_LONG;
    struct stat st;
    status =
        hostStatus(HostCall::Stat, name.c_str(), [&] { return fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW); });
    // Only the last component may be missing; exists then keeps its false. A missing directory
    // earlier in the path is a failure.
    if (status == B_ENTRY_NOT_FOUND && last) {
      place->name = name;
      named = true;
      status = B_OK;
      break;
    }
    if (status != B_OK) break;
    // A link before the last component must be followed to go on, whatever follow says.
    if (S_ISLNK(st.st_mode) && (follow || !last)) {
      if (++hops > linkHops) return B_LINK_LIMIT;
      char target[PATH_MAX];
      ssize_t size = hostCall(HostCall::ReadLink, name.c_str(),
                              [&] { return readlinkat(fd, name.c_str(), target, sizeof target); });
      if (size < 0) return statusFromErrno(errno);
      // readlinkat cuts a long target without an error, so a result that fills the buffer may be
      // incomplete and is refused.
      if (static_cast<size_t>(size) >= sizeof target) return B_NAME_TOO_LONG;
      const std::string text(target, static_cast<size_t>(size));
      if (text.empty()) return B_ENTRY_NOT_FOUND;
      if (text[0] == '/') {
        done.clear();
        status = reopen(done, &fd);
      }
      // The target takes the link's place before what remains: with "c" left, a link to "x/y"
      // makes ahead "x", "y", "c". A relative target goes on from fd, the directory that holds the
      // link.
      prependComponents(text, &ahead);
      if (last) place->followed = true;
      continue;
    }
    if (last) {
      place->name = name;
      place->exists = named = true;
      break;
    }
    if (!S_ISDIR(st.st_mode)) return B_NOT_A_DIRECTORY;
    // O_NOFOLLOW makes the open fail if a link has replaced the directory since the stat, so done
    // never gains a link's name. The old fd is closed only after this open, which is relative to
    // it.
    int next = hostCall(HostCall::Open, name.c_str(),
                        [&] { return openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
    if (next < 0) return statusFromErrno(errno);
    hostCall(HostCall::Close, fd, [&] { return close(fd); });
    fd = next;
    done.push_back(name);
  }
  if (status != B_OK) return status;
  // A path that ends in a directory names it in its parent, or the root.
  if (!named) {
    place->exists = true;
    // This is reached when the path ends in "." or "..", or is the root. For "/boot/home/..", done
    // holds "boot", which becomes the name, and the directory is reopened as "/".
    place->name = done.empty() ? "." : done.back();
    if (!done.empty()) done.pop_back();
    if ((status = reopen(done, &fd)) != B_OK) return status;
  }
  place->dir = joined(done);
  return B_OK;
}

}  // namespace platform
