// Files: open modes, reading and writing at the current position, size.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Host.h"
#include "platform/Storage.h"

using platform::hostCall;
using platform::HostCall;

BFile::BFile() = default;

BFile::BFile(const char* path, uint32_t openMode) { SetTo(path, openMode); }

status_t BFile::SetTo(const char* path, uint32_t openMode, mode_t permissions) {
  int flags;
  switch (openMode & 3) {
    case B_READ_ONLY: flags = O_RDONLY; break;
    case B_WRITE_ONLY: flags = O_WRONLY; break;
    case B_READ_WRITE: flags = O_RDWR; break;
    default:
      Unset();
      return status_ = B_BAD_VALUE;
  }
  if (openMode & B_CREATE_FILE) flags |= O_CREAT;
  if (openMode & B_ERASE_FILE) flags |= O_TRUNC;
  // Failing when the file exists only means something for a file that is
  // made here; and a link planted at the path is never written through.
  if (openMode & B_FAIL_IF_EXISTS) flags |= O_CREAT | O_EXCL | O_NOFOLLOW;
  return OpenPath(path, flags, permissions & 0777);
}

ssize_t BFile::Read(void* buffer, size_t size) {
  if (fd_ < 0) return B_NO_INIT;
  ssize_t got = hostCall(HostCall::Read, [&] { return read(fd_, buffer, size); });
  return got < 0 ? statusFromErrno(errno) : got;
}

ssize_t BFile::Write(const void* buffer, size_t size) {
  if (fd_ < 0) return B_NO_INIT;
  const char* bytes = static_cast<const char*>(buffer);
  size_t done = 0;
  // The host may write less than asked; the rest goes in further calls.
  while (done < size) {
    ssize_t put = hostCall(HostCall::Write, [&] { return write(fd_, bytes + done, size - done); });
    if (put < 0) return done > 0 ? static_cast<ssize_t>(done) : statusFromErrno(errno);
    if (put == 0) break;
    done += static_cast<size_t>(put);
  }
  return static_cast<ssize_t>(done);
}

status_t BFile::GetSize(off_t* size) const {
  return platform::statField(fd_, size, [](const struct stat& st) { return st.st_size; });
}
