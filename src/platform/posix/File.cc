// Files: open modes, reading and writing at the current position.
#include <File.h>
#include <unistd.h>

#include "platform/posix/host.h"

using platform::hostCall;
using platform::HostCall;
using platform::statusFromErrno;

BFile::BFile() = default;

BFile::BFile(const char* path, uint32 openMode) { SetTo(path, openMode); }

BFile::~BFile() = default;

status_t BFile::SetTo(const char* path, uint32 openMode) { return OpenPath(nullptr, path, static_cast<int>(openMode)); }

status_t BFile::SetTo(const BDirectory* dir, const char* path, uint32 openMode) {
  return OpenPath(dir, path, static_cast<int>(openMode));
}

ssize_t BFile::Read(void* buffer, size_t size) {
  ssize_t got = hostCall(HostCall::Read, fd_, [&] { return read(fd_, buffer, size); });
  return got < 0 ? statusFromErrno(errno) : got;
}

// A shortened call puts half, so that tests meet the short write the host may give.
ssize_t BFile::Write(const void* buffer, size_t size) {
  ssize_t put = hostCall(HostCall::Write, fd_,
                         [&](bool shortened) { return write(fd_, buffer, shortened && size > 1 ? size / 2 : size); });
  return put < 0 ? statusFromErrno(errno) : put;
}
