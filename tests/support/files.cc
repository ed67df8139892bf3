/*
 * Builds, inspects and tears down host paths with direct system calls. Most helpers stand alone
 * and pass a failed call to one throwing function, which reads errno, so errno has to survive from
 * the failing call to that point. Questions that have "no" as a normal answer, such as whether a
 * path or attribute exists, return a value instead of throwing. Tree removal and the recursive
 * listing both walk with nftw and never follow links. The immutable flag is tied to an object's
 * lifetime, so the object must be destroyed before its path can be removed.
 */
#include "support/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// Reads errno when called, so nothing that may change errno can come between the failing call and
// this one.
[[noreturn]] void fail(const std::string& what, const std::string& path) {
  throw std::runtime_error("cannot " + what + " " + path + ": " + std::strerror(errno));
}

int removeOne(const char* path, const struct stat*, int type, struct FTW*) {
  // Tests take bits away to provoke failures; a directory's come back
  // before the walk goes into it, a file's here. A link's never: chmod
  // would change what it points to.
  if (type != FTW_SL && type != FTW_SLN) chmod(path, 0700);
  // An entry that is already gone counts as removed; any other failure returns -1, which ends the
  // walk and becomes nftw's result.
  return remove(path) == 0 || errno == ENOENT ? 0 : -1;
}

// Gives every directory beneath path its bits back, so the walk can enter.
int openUp(const char* path, const struct stat* st, int, struct FTW*) {
  if (S_ISDIR(st->st_mode)) chmod(path, 0700);
  return 0;
}

}  // namespace

std::string temporaryDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

void makeDirs(const std::string& hostPath) {
  // Searching from index 1 skips a leading slash: "/a/b" creates "/a", then "/a/b". The final
  // round finds no slash, so substr takes the whole path and the loop returns.
  for (size_t slash = hostPath.find('/', 1);; slash = hostPath.find('/', slash + 1)) {
    std::string prefix = hostPath.substr(0, slash);
    if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) fail("create", prefix);
    if (slash == std::string::npos) return;
  }
}

void removeTree(const std::string& hostPath) {
  struct stat st;
  if (lstat(hostPath.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    // A directory whose bits were taken away is walked once they are back.
    chmod(hostPath.c_str(), 0700);
    // This needs a walk of its own, because the removing walk reports a directory only after its
    // contents, too late to open it up.
    nftw(hostPath.c_str(), openUp, 16, FTW_PHYS);
  }
  if (nftw(hostPath.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS) != 0) fail("remove", hostPath);
}

std::string readWhole(const std::string& hostPath) {
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("open", hostPath);
  std::string bytes;
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
  // close may overwrite errno, which would make the message give the wrong cause for a failed
  // read.
  int err = errno;
  close(fd);
  errno = err;
  if (n < 0) fail("read", hostPath);
  return bytes;
}

void writeWhole(const std::string& hostPath, const std::string& bytes) {
  int fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) fail("open", hostPath);
  bool whole = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  // close stands first in the condition so that the descriptor is released after a short write
  // too, and because some file systems report a write error only there.
  if (close(fd) != 0 || !whole) fail("write", hostPath);
}

bool existsAt(const std::string& hostPath) {
  struct stat st;
  return lstat(hostPath.c_str(), &st) == 0;
}

bool readRawXattr(const std::string& hostPath, const std::string& xattrName, std::string* value) {
  ssize_t size = lgetxattr(hostPath.c_str(), xattrName.c_str(), nullptr, 0);
  if (size < 0) return false;
  value->resize(static_cast<size_t>(size));
  size = lgetxattr(hostPath.c_str(), xattrName.c_str(), value->data(), value->size());
  if (size < 0) return false;
  // The value may have shrunk between the two calls, so the length is cut to what the second one
  // really read.
  value->resize(static_cast<size_t>(size));
  return true;
}

void writeRawXattr(const std::string& hostPath, const std::string& xattrName, const std::string& value) {
  if (lsetxattr(hostPath.c_str(), xattrName.c_str(), value.data(), value.size(), 0) != 0)
    fail("set " + xattrName + " on", hostPath);
}

std::string accessAclOf(const std::string& hostPath) {
  std::string acl;
  return readRawXattr(hostPath, accessAcl, &acl) ? acl : "";
}

std::string aclGranting(int owner, int group, int other, uid_t user, int userPermissions) {
  // A version, then entries of a tag, permissions and an id, in the order of
  // their tags: the owner, named users, the group, the mask, others.
  std::string bytes;
  // Appends the lowest size bytes of value, least significant first, whatever the host's byte
  // order: put(2, 4) gives 02 00 00 00.
  auto put = [&](uint32_t value, size_t size) {
    for (size_t at = 0; at < size; ++at) bytes += static_cast<char>((value >> (8 * at)) & 0xFF);
  };
  auto entry = [&](uint16_t tag, int permissions, uint32_t id) {
    put(tag, 2);
    put(static_cast<uint32_t>(permissions), 2);
    put(id, 4);
  };
  const uint32_t noId = 0xFFFFFFFF;
  put(2, 4);
  entry(0x01, owner, noId);
  entry(0x02, userPermissions, user);
  entry(0x04, group, noId);
  // The mask limits named users and the group alike, so it is the union of both: user 4 and group
  // 2 give 6.
  entry(0x10, userPermissions | group, noId);
  entry(0x20, other, noId);
  return bytes;
}

std::set<std::string> entriesOf(const std::string& hostDir) {
  DIR* dir = opendir(hostDir.c_str());
  if (!dir) fail("list", hostDir);
  std::set<std::string> names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  closedir(dir);
  return names;
}

std::set<std::string> everyPathIn(const std::string& hostDir) {
  // nftw takes a plain function pointer and passes no context, so the callback reaches the result
  // through this static. Calls must therefore not overlap.
  static std::set<std::string>* paths;
  std::set<std::string> found;
  paths = &found;
  nftw(
      hostDir.c_str(),
      [](const char* path, const struct stat*, int, struct FTW*) {
        paths->insert(path);
        return 0;
      },
      16, FTW_PHYS);
  return found;
}

mode_t permissionsOf(const std::string& hostPath) {
  struct stat info {};
  // stat follows a link, so the bits are those of its target, and a dangling link throws.
  if (stat(hostPath.c_str(), &info) != 0) fail("stat", hostPath);
  return info.st_mode & 07777;
}

Immutable::Immutable(const std::string& hostPath, bool appendOnly)
    : path_(hostPath), flag_(appendOnly ? FS_APPEND_FL : FS_IMMUTABLE_FL) {
  set_ = setFlag(true);
}

Immutable::~Immutable() {
  // When the constructor could not set the flag there is nothing to undo.
  if (set_) setFlag(false);
}

bool Immutable::setFlag(bool on) {
  // Reading is enough for the ioctls, and an immutable file could not be opened for writing when
  // the flag is to be cleared.
  int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  int flags = 0;
  bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  // The flags just read are kept and only this one bit changes, since FS_IOC_SETFLAGS replaces the
  // whole set.
  flags = on ? flags | flag_ : flags & ~flag_;
  done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  if (fd >= 0) close(fd);
  return done;
}
