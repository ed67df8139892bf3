// Entries: a BeOS path, whether or not anything is there yet.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/posix/entry_data.h"
#include "platform/posix/host.h"
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Node.h>
#include <TypeConstants.h>

using platform::hostCall;
using platform::hostStatus;
using platform::HostCall;
using platform::statusFromErrno;

namespace {

constexpr size_t maxNameLength = 255;

// The leaf of a path: what follows its last '/'.
const char* leafOf(const std::string& path) { return path.c_str() + path.rfind('/') + 1; }

// Stats what a BeOS path names; follow says whether a final link is followed.
status_t statPath(const std::string& path, struct stat* st, bool follow) {
  std::string host;
  status_t status = platform::hostPath(path.c_str(), &host);
  if (status != B_OK) return status;
  return hostStatus(HostCall::Stat, [&] { return follow ? stat(host.c_str(), st) : lstat(host.c_str(), st); });
}

}  // namespace

BEntry::BEntry() : data_(new Data) {}

BEntry::BEntry(const char* path, bool traverse) : data_(new Data) { SetTo(path, traverse); }

BEntry::~BEntry() { delete data_; }

status_t BEntry::SetTo(const char* path, bool traverse) {
  Unset();
  std::string host;
  status_t status = platform::hostPath(path, &host);
  // Links are never followed: a link's target is a host path, which a BeOS
  // path cannot name.
  if (status == B_OK && traverse) status = B_BAD_VALUE;
  if (status != B_OK) return data_->status = status;
  std::string beos = path;
  if (std::strlen(leafOf(beos)) > maxNameLength) return data_->status = B_NAME_TOO_LONG;

  // The entry itself need not exist, but the directory it would be in must.
  std::string parent = beos.substr(0, beos.rfind('/'));
  struct stat st;
  // A link to a directory serves as one, as it does on the host.
  status = statPath(parent.empty() ? "/" : parent, &st, true);
  if (status == B_OK && !S_ISDIR(st.st_mode)) status = statusFromErrno(ENOTDIR);
  if (status != B_OK) return data_->status = status;
  data_->path = std::move(beos);
  return data_->status = B_OK;
}

void BEntry::Unset() {
  data_->path.clear();
  data_->status = B_NO_INIT;
}

status_t BEntry::InitCheck() const { return data_->status; }

const char* BEntry::Path() const { return data_->path.c_str(); }

bool BEntry::Exists() const {
  struct stat st;
  return data_->status == B_OK && statPath(data_->path, &st, false) == B_OK;
}

status_t BEntry::GetStat(struct stat* st) const {
  if (data_->status != B_OK) return data_->status;
  if (!st) return B_BAD_VALUE;
  return statPath(data_->path, st, false);
}

bool BEntry::IsDirectory() const {
  struct stat st;
  return data_->status == B_OK && statPath(data_->path, &st, true) == B_OK && S_ISDIR(st.st_mode);
}

status_t BEntry::GetName(char* buffer) const {
  if (data_->status != B_OK) return data_->status;
  if (!buffer) return B_BAD_VALUE;
  std::snprintf(buffer, maxNameLength + 1, "%s", leafOf(data_->path));
  return B_OK;
}

status_t BEntry::Rename(const char* path, bool clobber) {
  if (data_->status != B_OK) return data_->status;
  std::string from, to;
  status_t status = platform::hostPath(data_->path.c_str(), &from);
  if (status == B_OK) status = platform::hostPath(path, &to);
  if (status != B_OK) return status;
  if (!clobber) {
    struct stat st;
    if (statPath(path, &st, false) == B_OK) return B_FILE_EXISTS;
  }
  status = hostStatus(HostCall::Rename, [&] { return rename(from.c_str(), to.c_str()); });
  if (status == B_OK) data_->path = path;
  return status;
}

status_t BEntry::Remove() {
  if (data_->status != B_OK) return data_->status;
  std::string host;
  status_t status = platform::hostPath(data_->path.c_str(), &host);
  if (status != B_OK) return status;
  return hostStatus(HostCall::Unlink, [&] { return unlink(host.c_str()); });
}
