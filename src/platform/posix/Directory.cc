// Directories: reading their entries and creating new ones.
#include <Directory.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstddef>
#include <string>

#include "platform/posix/host.h"

using platform::hostCall;
using platform::HostCall;
using platform::statusFromErrno;

// getdents64 fills the caller's buffer with records of the dirent layout.
static_assert(offsetof(struct dirent, d_reclen) == offsetof(struct dirent64, d_reclen) &&
              offsetof(struct dirent, d_name) == offsetof(struct dirent64, d_name));

BDirectory::BDirectory() = default;

BDirectory::BDirectory(const char* path) { SetTo(path); }

BDirectory::~BDirectory() = default;

status_t BDirectory::SetTo(const char* path) {
  if (OpenPath(nullptr, path, O_RDONLY | O_DIRECTORY) != B_OK) return status_;
  return Listed(path);
}

status_t BDirectory::OpenWithin(int dirFd, const std::string& path) {
  Unset();
  fd_ = hostCall(HostCall::Open, ".", [&] { return openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd_ < 0) return status_ = statusFromErrno(errno);
  status_ = B_OK;
  return Listed(path);
}

status_t BDirectory::Listed(const std::string& path) {
  prefix_ = path;
  while (!prefix_.empty() && prefix_.back() == '/') prefix_.pop_back();
  return B_OK;
}

// One host read, so that a call never returns entries and hides a failure
// that came after them.
int32 BDirectory::GetNextDirents(dirent* buffer, size_t bufferSize, int32) {
  ssize_t got = hostCall(HostCall::ReadDir, fd_, [&] { return getdents64(fd_, buffer, bufferSize); });
  // A directory removed meanwhile has ended, as readdir(3) takes it; Haiku's
  // host kit reads directories through readdir.
  if (got < 0) return errno == ENOENT ? 0 : statusFromErrno(errno);
  const char* records = reinterpret_cast<const char*>(buffer);
  int32 count = 0;
  for (ssize_t at = 0; at < got; at += reinterpret_cast<const dirent*>(records + at)->d_reclen) ++count;
  return count;
}

status_t BDirectory::CreateDirectory(const char* path, BDirectory*) {
  platform::EntryPlace parent;
  status_t status = platform::placeOf(path, &parent);
  if (status != B_OK) return status;
  return platform::hostStatus(HostCall::Mkdir, parent.name.c_str(),
                              [&] { return mkdirat(parent.fd, parent.name.c_str(), 0777); });
}

const std::string* BDirectory::EntryPrefix() const { return fd_ >= 0 ? &prefix_ : nullptr; }
