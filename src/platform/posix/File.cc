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

// A file that is not open returns the status of its open, as InitCheck()
// does.
ssize_t BFile::Read(void* buffer, size_t size) {
  if (fd_ < 0) return status_;
  ssize_t got = hostCall(HostCall::Read, fd_, [&] { return read(fd_, buffer, size); });
  return got < 0 ? statusFromErrno(errno) : got;
}

// One host write, as Haiku's BFile makes: it may write fewer bytes than
// asked.
ssize_t BFile::Write(const void* buffer, size_t size) {
  if (fd_ < 0) return status_;
  ssize_t put = hostCall(HostCall::Write, fd_,
                         [&](bool shortened) { return write(fd_, buffer, shortened && size > 1 ? size / 2 : size); });
  return put < 0 ? statusFromErrno(errno) : put;
}
