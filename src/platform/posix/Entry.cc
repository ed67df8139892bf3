// Entries: a name in a directory held open, whether or not anything is
// there yet.
#include <Directory.h>
#include <Entry.h>
#include <Path.h>
#include <StorageDefs.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>

#include "platform/posix/host.h"

using platform::EntryPlace;
using platform::hostCall;
using platform::HostCall;
using platform::hostStatus;
using platform::statusFromErrno;

namespace {

constexpr size_t maxNameLength = 255;

std::string pathInDirectory(const std::string& dir, const std::string& name) {
  return (dir == "/" ? "" : dir) + "/" + name;
}

// Without clobber, RENAME_NOREPLACE replaces nothing in the same step. Where
// the file system lacks it, a hard link at the new name fails when anything
// is there, and the old name is unlinked after it. Without hard links (or of
// a directory), the move is what Haiku's always is: a stat that must find
// nothing, then a plain rename, which replaces whatever came in between.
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
  // Not renamed after all: the entry stays where it was.
  if (status != B_OK) hostCall(HostCall::Unlink, to, [&] { return unlinkat(toDir, to, 0); });
  return status;
}

bool isDotOrDotDot(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// One name, to be found in a directory already open.
bool isPlainName(const char* path) { return !std::strchr(path, '/') && !isDotOrDotDot(path); }

}  // namespace

BEntry::BEntry() = default;

BEntry::BEntry(const char* path, bool traverse) { SetTo(path, traverse); }

BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse) { SetTo(dir, path, traverse); }

BEntry::~BEntry() { Unset(); }

void BEntry::Unset() {
  if (ownsDir_) hostCall(HostCall::Close, dirFd_, [&] { return close(dirFd_); });
  dirFd_ = -1;
  ownsDir_ = resolved_ = false;
  dir_.clear();
  name_.clear();
  status_ = B_NO_INIT;
}

status_t BEntry::Take(EntryPlace* place, bool resolved) {
  Unset();
  if (place->name.size() > maxNameLength) return status_ = B_NAME_TOO_LONG;
  std::swap(dirFd_, place->fd);
  ownsDir_ = true;
  resolved_ = resolved;
  dir_ = std::move(place->dir);
  name_ = std::move(place->name);
  return status_ = B_OK;
}

status_t BEntry::SetTo(const char* path, bool traverse) {
  Unset();
  // The entry need not exist, but its directory must. A final link to follow,
  // "." and ".." are resolved one name at a time.
  EntryPlace place;
  status_t status = platform::placeOf(path, &place);
  if (status != B_OK) return status_ = status;
  bool resolve = isDotOrDotDot(place.name.c_str());
  if (!resolve && traverse) {
    struct stat st;
    status = hostStatus(HostCall::Stat, place.name.c_str(),
                        [&] { return fstatat(place.fd, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW); });
    if (status != B_OK && status != B_ENTRY_NOT_FOUND) return status_ = status;
    resolve = status == B_OK && S_ISLNK(st.st_mode);
  }
  if (!resolve) return Take(&place, false);
  EntryPlace resolved;
  status = platform::resolveInRoot(path, traverse, &resolved);
  if (status == B_OK && resolved.followed && !resolved.exists) status = B_ENTRY_NOT_FOUND;
  if (status != B_OK) return status_ = status;
  return Take(&resolved, true);
}

status_t BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse) {
  Unset();
  const std::string* prefix = dir ? dir->EntryPrefix() : nullptr;
  if (!prefix || !path || !*path || *path == '/') return status_ = B_BAD_VALUE;
  // Only a plain name lies in the open directory itself.
  if (traverse || !isPlainName(path)) return SetTo((*prefix + "/" + path).c_str(), traverse);
  if (std::strlen(path) > maxNameLength) return status_ = B_NAME_TOO_LONG;
  dirFd_ = dir->fd_;
  dir_ = prefix->empty() ? "/" : *prefix;
  name_ = path;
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
  return hostStatus(HostCall::Stat, name_.c_str(),
                    [&] { return fstatat(dirFd_, name_.c_str(), st, AT_SYMLINK_NOFOLLOW); });
}

status_t BEntry::MoveWithin(int toFd, const std::string& toDir, const char* name, bool clobber) {
  if (status_ != B_OK) return B_NO_INIT;
  if (!name || !isPlainName(name)) return B_BAD_VALUE;
  status_t status = renameEntry(dirFd_, name_.c_str(), toFd, name, clobber);
  if (status != B_OK) return status;
  if (toFd != dirFd_) {
    std::string dir = toDir;
    Unset();
    dirFd_ = toFd;
    dir_ = std::move(dir);
  }
  name_ = name;
  return status_ = B_OK;
}

status_t BEntry::Rename(const char* path, bool clobber) { return MoveWithin(dirFd_, dir_, path, clobber); }

status_t BEntry::MoveTo(BDirectory* dir, const char* path, bool clobber) {
  const std::string* prefix = dir ? dir->EntryPrefix() : nullptr;
  if (status_ == B_OK && !prefix) return B_BAD_VALUE;
  return MoveWithin(dir ? dir->fd_ : -1, prefix && !prefix->empty() ? *prefix : "/", path, clobber);
}

status_t BEntry::GetPath(BPath* path) const {
  if (status_ != B_OK) return B_NO_INIT;
  if (!path) return B_BAD_VALUE;
  if (resolved_) return path->SetResult(B_OK, name_ == "." ? dir_ : pathInDirectory(dir_, name_));
  // The directory's path resolved, then the entry's name in it.
  EntryPlace dir;
  status_t status = platform::resolveInRoot(dir_.c_str(), true, &dir);
  std::string resolved;
  if (status == B_OK) resolved = dir.name == "." ? dir.dir : pathInDirectory(dir.dir, dir.name);
  if (status == B_OK && name_ != ".") resolved = pathInDirectory(resolved, name_);
  return path->SetResult(status, std::move(resolved));
}

status_t BEntry::GetParent(BDirectory* dir) const {
  if (status_ != B_OK) return B_NO_INIT;
  if (!dir) return B_BAD_VALUE;
  if (name_ == ".") return B_ENTRY_NOT_FOUND;
  return dir->OpenWithin(dirFd_, dir_);
}

status_t BEntry::GetName(char* buffer) const {
  if (status_ != B_OK) return B_NO_INIT;
  if (!buffer) return B_BAD_VALUE;
  std::memcpy(buffer, name_.c_str(), name_.size() + 1);
  return B_OK;
}

// A directory is removed as one, as Haiku's is: Linux's unlink refuses it
// with EISDIR, and rmdir then removes it if it is empty. A symbolic link is
// removed itself, whatever it leads to.
status_t BEntry::Remove() {
  if (status_ != B_OK) return B_NO_INIT;
  return hostStatus(HostCall::Unlink, name_.c_str(), [&] {
    int removed = unlinkat(dirFd_, name_.c_str(), 0);
    return removed != 0 && errno == EISDIR ? unlinkat(dirFd_, name_.c_str(), AT_REMOVEDIR) : removed;
  });
}

// By name, so that a final symbolic link is changed itself; an entry not set
// gives B_FILE_ERROR, as Haiku's does.
status_t BEntry::ChangeOwner(uid_t owner, gid_t group) {
  if (status_ != B_OK) return B_FILE_ERROR;
  return hostStatus(HostCall::Chown, name_.c_str(),
                    [&] { return fchownat(dirFd_, name_.c_str(), owner, group, AT_SYMLINK_NOFOLLOW); });
}

// Linux changes no symbolic link's own bits: the host's failure is returned.
status_t BEntry::ChangePermissions(mode_t permissions) {
  if (status_ != B_OK) return B_FILE_ERROR;
  return hostStatus(HostCall::Chmod, name_.c_str(),
                    [&] { return fchmodat(dirFd_, name_.c_str(), permissions, AT_SYMLINK_NOFOLLOW); });
}
