// Entries: a BeOS path, whether or not anything is there yet.
#include <Directory.h>
#include <Entry.h>
#include <Path.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>

#include "platform/posix/host.h"

using platform::EntryDirectory;
using platform::hostCall;
using platform::HostCall;
using platform::hostStatus;
using platform::statusFromErrno;

namespace {

constexpr size_t maxNameLength = 255;

// The leaf of a path: what follows its last '/'.
const char* leafOf(const std::string& path) { return path.c_str() + path.rfind('/') + 1; }

// The path of the entry called name in the directory dir.
std::string pathInDirectory(const std::string& dir, const std::string& name) {
  return (dir == "/" ? "" : dir) + "/" + name;
}

// Makes one host call of kind on the entry at path, by its name in its
// open directory; when entryStatus is not B_OK, no call is made and that
// status is returned.
template <typename Call>
status_t callOnEntry(status_t entryStatus, const std::string& path, HostCall kind, Call call) {
  if (entryStatus != B_OK) return entryStatus;
  EntryDirectory dir(path.c_str());
  if (dir.status != B_OK) return dir.status;
  return hostStatus(kind, dir.name.c_str(), [&] { return call(dir.fd, dir.name.c_str()); });
}

// Renames the entry from in the directory fromDir to the name to in toDir.
// Without clobber, RENAME_NOREPLACE has the file system refuse to replace
// anything in the same step. Where the file system does not support that
// flag, a hard link is made at the new name, which fails when anything is
// there, and the old name is unlinked after it. Where it makes no hard
// links either (or not of a directory), the move is what Haiku's always is:
// a stat of the new name, which must find nothing, then a plain rename,
// which replaces whatever appears there in between.
status_t renameEntry(int fromDir, const char* from, int toDir, const char* to, bool clobber) {
  const unsigned flags = clobber ? 0 : RENAME_NOREPLACE;
  if (hostCall(HostCall::Rename, from, [&] { return renameat2(fromDir, from, toDir, to, flags); }) == 0) return B_OK;
  if (clobber || (errno != EINVAL && errno != ENOSYS)) return statusFromErrno(errno);
  if (hostCall(HostCall::Link, from, [&] { return linkat(fromDir, from, toDir, to, 0); }) != 0) {
    if (errno != EPERM && errno != ENOSYS && errno != ENOTSUP) return statusFromErrno(errno);
    struct stat st;
    status_t status = hostStatus(HostCall::Stat, to, [&] { return fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW); });
    if (status == B_OK) return B_FILE_EXISTS;
    if (status != B_ENTRY_NOT_FOUND) return status;
    return hostStatus(HostCall::Rename, from, [&] { return renameat2(fromDir, from, toDir, to, 0); });
  }
  status_t status = hostStatus(HostCall::Unlink, from, [&] { return unlinkat(fromDir, from, 0); });
  // Not renamed after all: the new name is unlinked again, so that the entry
  // stays where it was.
  if (status != B_OK) hostCall(HostCall::Unlink, to, [&] { return unlinkat(toDir, to, 0); });
  return status;
}

bool isDotOrDotDot(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

}  // namespace

BEntry::BEntry() = default;

BEntry::BEntry(const char* path, bool traverse) { SetToPath(path, traverse); }

BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse) { SetTo(dir, path, traverse); }

BEntry::~BEntry() = default;

status_t BEntry::SetToPath(const char* path, bool traverse) {
  path_.clear();
  // The entry itself need not exist, but the directory it would be in must.
  EntryDirectory dir(path);
  if (dir.status != B_OK) return status_ = dir.status;
  if (dir.name.size() > maxNameLength) return status_ = B_NAME_TOO_LONG;
  // "." and ".." lead to a directory whose own path only the kernel knows,
  // and so does a symbolic link followed.
  bool resolve = isDotOrDotDot(dir.name.c_str());
  if (!resolve && traverse) {
    struct stat st;
    status_t status = hostStatus(HostCall::Stat, dir.name.c_str(),
                                 [&] { return fstatat(dir.fd, dir.name.c_str(), &st, AT_SYMLINK_NOFOLLOW); });
    // An entry with nothing at its path is still an entry.
    if (status != B_OK && status != B_ENTRY_NOT_FOUND) return status_ = status;
    resolve = status == B_OK && S_ISLNK(st.st_mode);
  }
  if (!resolve) {
    path_ = pathInDirectory(dir.path, dir.name);
    return status_ = B_OK;
  }
  // The kernel follows the link, and every link it leads to, within the
  // root; a link to nothing gives B_ENTRY_NOT_FOUND.
  int fd = platform::openInRoot(path, O_PATH);
  if (fd < 0) return status_ = statusFromErrno(errno);
  status_t status = platform::pathOfDescriptor(fd, &path_);
  hostCall(HostCall::Close, fd, [&] { return close(fd); });
  if (status != B_OK) path_.clear();
  return status_ = status;
}

status_t BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse) {
  path_.clear();
  // No directory is refused before the path is checked, as Haiku's does,
  // even when the path is absolute and would need none.
  if (!dir) return status_ = B_BAD_VALUE;
  if (path && *path == '/') return SetToPath(path, traverse);
  const std::string* prefix = dir->EntryPrefix();
  if (!prefix) return status_ = B_BAD_VALUE;
  // No name at all is the directory itself.
  if (!path || !*path) return SetToPath(prefix->empty() ? "/" : prefix->c_str(), traverse);
  std::string beos = *prefix + "/" + path;
  // Only a plain name lies in the open directory itself; a longer path, a
  // link to follow or "." or ".." is resolved as any other path.
  if (traverse || std::strchr(path, '/') || isDotOrDotDot(path)) return SetToPath(beos.c_str(), traverse);
  if (std::strlen(path) > maxNameLength) return status_ = B_NAME_TOO_LONG;
  path_ = std::move(beos);
  return status_ = B_OK;
}

status_t BEntry::InitCheck() const { return status_; }

bool BEntry::Exists() const {
  struct stat st;
  return GetStat(&st) == B_OK;
}

status_t BEntry::GetStat(struct stat* st) const {
  if (status_ != B_OK) return B_NO_INIT;
  if (!st) return B_BAD_VALUE;
  return callOnEntry(B_OK, path_, HostCall::Stat,
                     [&](int dir, const char* name) { return fstatat(dir, name, st, AT_SYMLINK_NOFOLLOW); });
}

status_t BEntry::Rename(const char* path, bool clobber) {
  if (!path) return B_BAD_VALUE;
  if (status_ != B_OK) return B_NO_INIT;
  // A relative path is taken within the entry's own directory.
  std::string target = *path == '/' ? path : path_.substr(0, path_.rfind('/') + 1) + path;
  EntryDirectory from(path_.c_str());
  EntryDirectory to(target.c_str());
  status_t status = from.status != B_OK ? from.status : to.status;
  if (status == B_OK) status = renameEntry(from.fd, from.name.c_str(), to.fd, to.name.c_str(), clobber);
  if (status == B_OK) path_ = std::move(target);
  return status;
}

status_t BEntry::MoveTo(BDirectory* dir, const char* path, bool clobber) {
  if (status_ != B_OK) return B_NO_INIT;
  const std::string* prefix = dir ? dir->EntryPrefix() : nullptr;
  if (!prefix) return B_BAD_VALUE;
  if (!path) path = leafOf(path_);
  if (*path == '/') return Rename(path, clobber);
  // A longer path than a plain name is renamed to as by Rename.
  if (std::strchr(path, '/')) return Rename((*prefix + "/" + path).c_str(), clobber);
  // Within the open directory, only the name is looked up.
  EntryDirectory from(path_.c_str());
  status_t status = from.status;
  if (status == B_OK) status = renameEntry(from.fd, from.name.c_str(), dir->fd_, path, clobber);
  if (status == B_OK) path_ = *prefix + "/" + path;
  return status;
}

status_t BEntry::GetPath(BPath* path) const {
  if (status_ != B_OK) return B_NO_INIT;
  if (!path) return B_BAD_VALUE;
  // The path the kernel gives the entry's directory, every link and ".."
  // on the way resolved within the root, then the entry's name in it.
  EntryDirectory dir(path_.c_str());
  std::string resolved;
  status_t status = dir.status;
  if (status == B_OK) status = platform::pathOfDescriptor(dir.fd, &resolved);
  if (status == B_OK && dir.name != ".") resolved.append(resolved == "/" ? "" : "/").append(dir.name);
  return path->SetResult(status, std::move(resolved));
}

// A directory is removed as one, as Haiku's is: Linux's unlink refuses it
// with EISDIR, and rmdir then removes it if it is empty. A symbolic link is
// removed itself, whatever it leads to.
status_t BEntry::Remove() {
  return callOnEntry(status_ == B_OK ? B_OK : B_NO_INIT, path_, HostCall::Unlink, [](int dir, const char* name) {
    int removed = unlinkat(dir, name, 0);
    return removed != 0 && errno == EISDIR ? unlinkat(dir, name, AT_REMOVEDIR) : removed;
  });
}

// By name in its directory, so that a final symbolic link is changed
// itself. An entry that is not set gives B_FILE_ERROR, as Haiku's does.
status_t BEntry::ChangeOwner(uid_t owner, gid_t group) {
  return callOnEntry(status_ == B_OK ? B_OK : B_FILE_ERROR, path_, HostCall::Chown,
                     [&](int dir, const char* name) { return fchownat(dir, name, owner, group, AT_SYMLINK_NOFOLLOW); });
}

// A symbolic link's own bits cannot change on Linux, and the host's
// failure is returned.
status_t BEntry::ChangePermissions(mode_t permissions) {
  return callOnEntry(status_ == B_OK ? B_OK : B_FILE_ERROR, path_, HostCall::Chmod,
                     [&](int dir, const char* name) { return fchmodat(dir, name, permissions, AT_SYMLINK_NOFOLLOW); });
}
