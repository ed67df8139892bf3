// Files: open modes, reading and writing at the current position.
#include <File.h>

#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/host.h"

using platform::hostCall;
using platform::HostCall;
using platform::statusFromErrno;

BFile::BFile() = default;

BFile::BFile(const char* path, uint32 openMode) { SetTo(path, openMode); }

BFile::~BFile() = default;

status_t BFile::SetTo(const char* path, uint32 openMode) {
  if ((openMode & O_ACCMODE) == O_ACCMODE) {
    Unset();
    return status_ = B_BAD_VALUE;
  }
  return OpenPath(nullptr, path, static_cast<int>(openMode));
}

status_t BFile::SetTo(const BDirectory* dir, const char* path, uint32 openMode) {
  if (!dir || !path || (openMode & O_ACCMODE) == O_ACCMODE) {
    Unset();
    return status_ = B_BAD_VALUE;
  }
  return OpenPath(*path == '/' ? nullptr : dir, path, static_cast<int>(openMode));
}

ssize_t BFile::Read(void* buffer, size_t size) {
  if (fd_ < 0) return B_NO_INIT;
  ssize_t got = hostCall(HostCall::Read, fd_, [&] { return read(fd_, buffer, size); });
  return got < 0 ? statusFromErrno(errno) : got;
}

ssize_t BFile::Write(const void* buffer, size_t size) {
  if (fd_ < 0) return B_NO_INIT;
  const char* bytes = static_cast<const char*>(buffer);
  size_t done = 0;
  // The host may write less than asked; the rest goes in further calls.
  while (done < size) {
    ssize_t put = hostCall(HostCall::Write, fd_, [&] { return write(fd_, bytes + done, size - done); });
    if (put < 0) return done > 0 ? static_cast<ssize_t>(done) : statusFromErrno(errno);
    if (put == 0) break;
    done += static_cast<size_t>(put);
  }
  return static_cast<ssize_t>(done);
}
