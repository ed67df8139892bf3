// Directories: reading their entries and creating new ones.
#include <Directory.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/posix/host.h"

using platform::hostCall;
using platform::HostCall;
using platform::statusFromErrno;

// Entries are read in batches with getdents64 on the directory's own
// descriptor, so that a listing needs no second descriptor. The host's
// records have the layout of dirent records already, so they are copied
// out unchanged.
static_assert(offsetof(struct dirent, d_reclen) == offsetof(struct dirent64, d_reclen) &&
              offsetof(struct dirent, d_name) == offsetof(struct dirent64, d_name));

struct BDirectory::Listing {
  std::string path;  // without a final '/', so "/" is ""
  alignas(struct dirent64) char batch[32768];
  size_t next = 0;
  size_t end = 0;

  // Makes sure a record is at next, reading the host's next batch once the
  // last one is used up: B_OK, with next == end after the last entry, or
  // the status of the failed read.
  status_t Fill(int fd) {
    if (next < end) return B_OK;
    next = end = 0;
    ssize_t got = hostCall(HostCall::ReadDir, fd, [&] { return getdents64(fd, batch, sizeof batch); });
    // A directory removed meanwhile has no entries left: the C library's
    // readdir treats ENOENT so, and Haiku's kits on a Linux host read
    // directories through readdir.
    if (got < 0 && errno == ENOENT) got = 0;
    if (got < 0) return statusFromErrno(errno);
    end = static_cast<size_t>(got);
    return B_OK;
  }

  // The record at next and its length.
  const char* Record(unsigned short* length) const {
    std::memcpy(length, batch + next + offsetof(struct dirent64, d_reclen), sizeof *length);
    return batch + next;
  }
};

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
  if (!listing_) listing_ = std::make_unique<Listing>();
  listing_->next = listing_->end = 0;
  listing_->path = path;
  while (!listing_->path.empty() && listing_->path.back() == '/') listing_->path.pop_back();
  return B_OK;
}

// One host read at most, so that a call never returns entries and hides a
// failure that came after them.
int32 BDirectory::GetNextDirents(dirent* buffer, size_t bufferSize, int32 count) {
  if (!buffer || count < 1) return B_BAD_VALUE;
  if (!listing_ || fd_ < 0) return B_FILE_ERROR;
  if (status_t status = listing_->Fill(fd_); status != B_OK) return status;
  char* out = reinterpret_cast<char*>(buffer);
  size_t used = 0;
  int32 copied = 0;
  for (; copied < count && listing_->next < listing_->end; ++copied) {
    unsigned short length;
    const char* record = listing_->Record(&length);
    if (length > bufferSize - used) {
      if (copied == 0) return B_BUFFER_OVERFLOW;
      break;
    }
    std::memcpy(out + used, record, length);
    used += length;
    listing_->next += length;
  }
  return copied;
}

status_t BDirectory::CreateDirectory(const char* path, BDirectory* dir) {
  platform::EntryPlace parent;
  status_t status = platform::placeOf(path, &parent);
  if (status == B_OK)
    status = platform::hostStatus(HostCall::Mkdir, parent.name.c_str(),
                                  [&] { return mkdirat(parent.fd, parent.name.c_str(), 0777); });
  if (status == B_OK && dir) status = dir->SetTo(path);
  return status;
}

const std::string* BDirectory::EntryPrefix() const { return listing_ && fd_ >= 0 ? &listing_->path : nullptr; }
