// Directories: listing their entries and creating new ones.
#include <Directory.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/posix/host.h"

using platform::hostCall;
using platform::HostCall;
using platform::statusFromErrno;

// The entries are read in batches straight from the directory's own
// descriptor, so a listing holds no second descriptor of its own.
struct BDirectory::Listing {
  std::string path;  // without a final '/', so "/" is ""
  char batch[32768];
  size_t next = 0;
  size_t end = 0;

  // Sets name to the next entry's name, "." and ".." passed over, or to
  // null after the last.
  status_t Next(int fd, const char** name) {
    for (;;) {
      if (next == end) {
        ssize_t got = hostCall(HostCall::ReadDir, fd, [&] { return getdents64(fd, batch, sizeof batch); });
        if (got < 0) return statusFromErrno(errno);
        if (got == 0) {
          *name = nullptr;
          return B_OK;
        }
        next = 0;
        end = static_cast<size_t>(got);
      }
      unsigned short length;
      std::memcpy(&length, batch + next + offsetof(struct dirent64, d_reclen), sizeof length);
      const char* found = batch + next + offsetof(struct dirent64, d_name);
      next += length;
      if (std::strcmp(found, ".") != 0 && std::strcmp(found, "..") != 0) {
        *name = found;
        return B_OK;
      }
    }
  }

  // Moving back to the start is part of reading the entries.
  status_t Rewind(int fd) {
    next = end = 0;
    return platform::hostStatus(HostCall::Seek, fd, [&] { return lseek(fd, 0, SEEK_SET); });
  }
};

BDirectory::BDirectory() = default;

BDirectory::BDirectory(const char* path) { SetTo(path); }

BDirectory::~BDirectory() = default;

status_t BDirectory::SetTo(const char* path) {
  if (OpenPath(nullptr, path, O_RDONLY | O_DIRECTORY) != B_OK) return status_;
  if (!listing_) listing_ = std::make_unique<Listing>();
  listing_->next = listing_->end = 0;
  listing_->path = path;
  while (!listing_->path.empty() && listing_->path.back() == '/') listing_->path.pop_back();
  return B_OK;
}

int32 BDirectory::CountEntries() {
  status_t status = Rewind();
  if (status != B_OK) return status;
  int32 count = 0;
  const char* name = nullptr;
  while ((status = listing_->Next(fd_, &name)) == B_OK && name) ++count;
  if (status != B_OK) return status;
  // Counting has read the listing through; it starts at the first again.
  status = Rewind();
  return status == B_OK ? count : status;
}

// A directory that was unset has no listing to read.
status_t BDirectory::Rewind() {
  if (!listing_ || fd_ < 0) return B_NO_INIT;
  return listing_->Rewind(fd_);
}

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse) {
  if (!entry) return B_BAD_VALUE;
  entry->Unset();
  // Links are not followed, as for BEntry::SetTo.
  if (traverse) return B_BAD_VALUE;
  if (!listing_ || fd_ < 0) return B_NO_INIT;
  const char* name = nullptr;
  status_t status = listing_->Next(fd_, &name);
  if (status != B_OK) return status;
  if (!name) return B_ENTRY_NOT_FOUND;
  entry->path_.assign(listing_->path).append("/").append(name);
  entry->status_ = B_OK;
  return B_OK;
}

status_t BDirectory::CreateDirectory(const char* path, BDirectory* dir) {
  std::string host;
  status_t status = platform::hostPath(path, &host);
  if (status != B_OK) return status;
  status = platform::hostStatus(HostCall::Mkdir, host.c_str(), [&] { return mkdir(host.c_str(), 0777); });
  if (status == B_OK && dir) status = dir->SetTo(path);
  return status;
}

const std::string* BDirectory::EntryPrefix() const { return listing_ && fd_ >= 0 ? &listing_->path : nullptr; }
