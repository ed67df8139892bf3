// Entries: a BeOS path, whether or not anything is there yet.
#include <Entry.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include <Directory.h>
#include "platform/posix/host.h"

using platform::hostCall;
using platform::hostStatus;
using platform::HostCall;
using platform::statusFromErrno;

namespace {

constexpr size_t maxNameLength = 255;

// The leaf of a path: what follows its last '/'.
const char* leafOf(const std::string& path) { return path.c_str() + path.rfind('/') + 1; }

// Makes one host call of kind, given the host path of an entry's BeOS path;
// an entry that is not set is not looked for.
template <typename Call>
status_t onHostPath(status_t entryStatus, const std::string& path, HostCall kind, Call call) {
  if (entryStatus != B_OK) return entryStatus;
  std::string host;
  status_t status = platform::hostPath(path.c_str(), &host);
  if (status != B_OK) return status;
  return hostStatus(kind, host.c_str(), [&] { return call(host.c_str()); });
}

// Stats what a BeOS path names; follow says whether a final link is followed.
status_t statPath(const std::string& path, struct stat* st, bool follow) {
  return onHostPath(B_OK, path, HostCall::Stat,
                    [&](const char* host) { return follow ? stat(host, st) : lstat(host, st); });
}

// Moves the host path from to the name to within the directory toDir (or
// to the host path to when toDir is AT_FDCWD). Without clobber the file
// system refuses to replace anything in the same step; one that cannot do
// that gets a link at the new name, which fails for anything there, and the
// old name is removed after it.
status_t moveHostPath(const char* from, int toDir, const char* to, bool clobber) {
  if (clobber)
    return hostStatus(HostCall::Rename, from,
                      [&] { return toDir == AT_FDCWD ? rename(from, to) : renameat(AT_FDCWD, from, toDir, to); });
  if (hostCall(HostCall::Rename, from, [&] { return renameat2(AT_FDCWD, from, toDir, to, RENAME_NOREPLACE); }) == 0)
    return B_OK;
  if (errno != EINVAL && errno != ENOSYS) return statusFromErrno(errno);
  status_t status = hostStatus(HostCall::Link, from, [&] { return linkat(AT_FDCWD, from, toDir, to, 0); });
  if (status != B_OK) return status;
  status = hostStatus(HostCall::Unlink, from, [&] { return unlink(from); });
  // Not moved after all: the new name goes again, so the entry stays where it was.
  if (status != B_OK) hostCall(HostCall::Unlink, to, [&] { return unlinkat(toDir, to, 0); });
  return status;
}

}  // namespace

BEntry::BEntry() = default;

BEntry::BEntry(const char* path, bool traverse) { SetTo(path, traverse); }

BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse) { SetTo(dir, path, traverse); }

BEntry::BEntry(const BEntry& entry) = default;

BEntry::~BEntry() = default;

BEntry& BEntry::operator=(const BEntry& entry) = default;

status_t BEntry::SetTo(const char* path, bool traverse) {
  Unset();
  std::string host;
  status_t status = platform::hostPath(path, &host);
  // Links are never followed: a link's target is a host path, which a BeOS
  // path cannot name.
  if (status == B_OK && traverse) status = B_BAD_VALUE;
  if (status != B_OK) return status_ = status;
  std::string beos = path;
  if (std::strlen(leafOf(beos)) > maxNameLength) return status_ = B_NAME_TOO_LONG;

  // The entry itself need not exist, but the directory it would be in must.
  std::string parent = beos.substr(0, beos.rfind('/'));
  struct stat st;
  // A link to a directory serves as one, as it does on the host.
  status = statPath(parent.empty() ? "/" : parent, &st, true);
  if (status == B_OK && !S_ISDIR(st.st_mode)) status = statusFromErrno(ENOTDIR);
  if (status != B_OK) return status_ = status;
  path_ = std::move(beos);
  return status_ = B_OK;
}

status_t BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse) {
  if (path && *path == '/') return SetTo(path, traverse);
  Unset();
  const std::string* prefix = dir ? dir->EntryPrefix() : nullptr;
  if (!prefix || !path || !*path || traverse) return status_ = B_BAD_VALUE;
  std::string beos = *prefix + "/" + path;
  // Only a leaf lies in the open directory itself; a longer path is looked
  // at as any other.
  if (std::strchr(path, '/')) return SetTo(beos.c_str(), traverse);
  if (std::strlen(path) > maxNameLength) return status_ = B_NAME_TOO_LONG;
  path_ = std::move(beos);
  return status_ = B_OK;
}

void BEntry::Unset() {
  path_.clear();
  status_ = B_NO_INIT;
}

status_t BEntry::InitCheck() const { return status_; }

bool BEntry::Exists() const {
  struct stat st;
  return GetStat(&st) == B_OK;
}

status_t BEntry::GetStat(struct stat* st) const {
  if (!st) return B_BAD_VALUE;
  return status_ != B_OK ? status_ : statPath(path_, st, false);
}

status_t BEntry::GetName(char* buffer) const {
  if (status_ != B_OK) return status_;
  if (!buffer) return B_BAD_VALUE;
  std::snprintf(buffer, maxNameLength + 1, "%s", leafOf(path_));
  return B_OK;
}

status_t BEntry::Rename(const char* path, bool clobber) {
  if (!path) return B_BAD_VALUE;
  if (status_ != B_OK) return B_NO_INIT;
  // A relative path is taken within the entry's own directory.
  std::string target = *path == '/' ? path : path_.substr(0, path_.rfind('/') + 1) + path;
  std::string from, to;
  status_t status = platform::hostPath(path_.c_str(), &from);
  if (status == B_OK) status = platform::hostPath(target.c_str(), &to);
  if (status == B_OK) status = moveHostPath(from.c_str(), AT_FDCWD, to.c_str(), clobber);
  if (status == B_OK) path_ = std::move(target);
  return status;
}

status_t BEntry::MoveTo(BDirectory* dir, const char* path, bool clobber) {
  if (status_ != B_OK) return B_NO_INIT;
  const std::string* prefix = dir ? dir->EntryPrefix() : nullptr;
  if (!prefix) return B_BAD_VALUE;
  if (!path) path = leafOf(path_);
  if (*path == '/') return Rename(path, clobber);
  // Within the open directory: only the name is looked up there.
  std::string from;
  status_t status = platform::hostPath(path_.c_str(), &from);
  if (status == B_OK) status = moveHostPath(from.c_str(), dir->fd_, path, clobber);
  if (status == B_OK) path_ = *prefix + "/" + path;
  return status;
}

status_t BEntry::Remove() {
  return onHostPath(status_, path_, HostCall::Unlink, [](const char* host) { return unlink(host); });
}

// By path, a final link itself, as the entry names it.
status_t BEntry::ChangeOwner(uid_t owner, gid_t group) {
  return onHostPath(status_, path_, HostCall::Chown,
                    [&](const char* host) { return lchown(host, owner, group); });
}

// A link's own bits cannot change on Linux, and the host says so.
status_t BEntry::ChangePermissions(mode_t permissions) {
  return onHostPath(status_, path_, HostCall::Chmod, [&](const char* host) {
    return fchmodat(AT_FDCWD, host, permissions, AT_SYMLINK_NOFOLLOW);
  });
}
