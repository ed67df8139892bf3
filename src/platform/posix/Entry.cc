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
#include <Path.h>
#include <StorageDefs.h>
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

// Splits an absolute path at its last '/' into its directory ("/" for an
// entry of the root) and its leaf.
void splitPath(const std::string& path, std::string* dir, std::string* leaf) {
  size_t slash = path.rfind('/');
  *dir = slash == 0 ? "/" : path.substr(0, slash);
  *leaf = path.substr(slash + 1);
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

// Whether the BeOS path dir is a directory; a link to one serves as one, as
// it does on the host.
status_t checkDirectory(const std::string& dir) {
  struct stat st;
  status_t status = statPath(dir, &st, true);
  if (status == B_OK && !S_ISDIR(st.st_mode)) status = statusFromErrno(ENOTDIR);
  return status;
}

// Where the link leaf in the directory hostDir (a host path) leads, as the
// BeOS directory and leaf of its target: a relative target is taken from
// hostDir, an absolute one is a host path. Its directory is followed to the
// end and must lie beneath the root (B_ENTRY_NOT_FOUND otherwise).
status_t followLink(const std::string& hostDir, const std::string& leaf, std::string* dir, std::string* next) {
  const std::string link = hostDir + "/" + leaf;
  char target[B_PATH_NAME_LENGTH];
  ssize_t size = hostCall(HostCall::ReadLink, link.c_str(), [&] { return readlink(link.c_str(), target, sizeof target); });
  if (size < 0) return statusFromErrno(errno);
  if (static_cast<size_t>(size) >= sizeof target) return B_NAME_TOO_LONG;
  std::string to(target, static_cast<size_t>(size));
  if (to.empty() || to[0] != '/') to = hostDir + "/" + to;
  std::string toDir, toLeaf, beos;
  splitPath(to, &toDir, &toLeaf);
  // A target that ends in a directory's own name is that directory.
  const bool wholeDirectory = toLeaf.empty() || toLeaf == "." || toLeaf == "..";
  status_t status = platform::beosPathOf(wholeDirectory ? to : toDir, &beos);
  if (status != B_OK) return status;
  if (wholeDirectory) {
    splitPath(beos, dir, next);
  } else {
    *dir = std::move(beos);
    *next = std::move(toLeaf);
  }
  return B_OK;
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
  if (status != B_OK) return status_ = status;
  std::string dir, leaf;
  splitPath(path, &dir, &leaf);
  for (int links = 0;;) {
    if (leaf.size() > maxNameLength) return status_ = B_NAME_TOO_LONG;
    // The entry itself need not exist, but the directory it would be in must.
    if ((status = checkDirectory(dir)) != B_OK) return status_ = status;
    if (!traverse) break;
    std::string hostDir;
    if ((status = platform::hostPath(dir.c_str(), &hostDir)) != B_OK) return status_ = status;
    struct stat st;
    status = statPath(dir == "/" ? "/" + leaf : dir + "/" + leaf, &st, false);
    // Nothing there is an entry still, unless a link led there.
    if (status == B_ENTRY_NOT_FOUND && links == 0) break;
    if (status != B_OK) return status_ = status;
    if (!S_ISLNK(st.st_mode)) break;
    if (++links > B_MAX_SYMLINKS) return status_ = B_LINK_LIMIT;
    if ((status = followLink(hostDir, leaf, &dir, &leaf)) != B_OK) return status_ = status;
    path = nullptr;
  }
  // A path that no link changed is kept as it was given.
  if (path)
    path_ = path;
  else
    path_ = dir == "/" ? "/" + leaf : dir + "/" + leaf;
  return status_ = B_OK;
}

status_t BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse) {
  if (path && *path == '/') return SetTo(path, traverse);
  Unset();
  const std::string* prefix = dir ? dir->EntryPrefix() : nullptr;
  if (!prefix) return status_ = B_BAD_VALUE;
  // No name at all names the directory itself.
  if (!path || !*path) return SetTo(prefix->empty() ? "/" : prefix->c_str(), traverse);
  std::string beos = *prefix + "/" + path;
  // Only a leaf lies in the open directory itself; a longer path, or a link
  // to follow, is looked at as any other.
  if (traverse || std::strchr(path, '/')) return SetTo(beos.c_str(), traverse);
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
  if (status_ != B_OK) return B_NO_INIT;
  if (!st) return B_BAD_VALUE;
  return statPath(path_, st, false);
}

status_t BEntry::GetName(char* buffer) const {
  if (status_ != B_OK) return B_NO_INIT;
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

status_t BEntry::GetPath(BPath* path) const {
  if (status_ != B_OK) return B_NO_INIT;
  if (!path) return B_BAD_VALUE;
  return path->SetTo(this);
}

status_t BEntry::GetParent(BDirectory* dir) const {
  if (status_ != B_OK) return B_NO_INIT;
  if (!dir) return B_BAD_VALUE;
  std::string parent, leaf;
  splitPath(path_, &parent, &leaf);
  if (path_ == "/") return B_ENTRY_NOT_FOUND;
  return dir->SetTo(parent.c_str());
}

status_t BEntry::Remove() {
  return onHostPath(status_ == B_OK ? B_OK : B_NO_INIT, path_, HostCall::Unlink,
                    [](const char* host) { return unlink(host); });
}

// By path, a final link itself, as the entry names it. An entry not set
// gives B_FILE_ERROR, as Haiku's.
status_t BEntry::ChangeOwner(uid_t owner, gid_t group) {
  return onHostPath(status_ == B_OK ? B_OK : B_FILE_ERROR, path_, HostCall::Chown,
                    [&](const char* host) { return lchown(host, owner, group); });
}

// A link's own bits cannot change on Linux, and the host says so.
status_t BEntry::ChangePermissions(mode_t permissions) {
  return onHostPath(status_ == B_OK ? B_OK : B_FILE_ERROR, path_, HostCall::Chmod, [&](const char* host) {
    return fchmodat(AT_FDCWD, host, permissions, AT_SYMLINK_NOFOLLOW);
  });
}
