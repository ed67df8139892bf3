// Files: open modes, reading and writing at the current position, size.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/host.h"
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Node.h>
#include <TypeConstants.h>

using platform::hostCall;
using platform::HostCall;
using platform::statusFromErrno;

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
  // O_NONBLOCK, so that opening a FIFO never waits for its other end; it
  // changes nothing for a plain file.
  if (OpenPath(path, flags | O_NONBLOCK, permissions & 0777) != B_OK) return status_;
  // A file made here is a plain file; anything else may not be. Only a plain
  // file is a file: a directory cannot be read as one, and a FIFO or device
  // is no list to read or replace.
  if (openMode & B_FAIL_IF_EXISTS) return status_;
  mode_t type = 0;
  status_t status = platform::statField(fd_, &type, [](const struct stat& st) { return st.st_mode & S_IFMT; });
  if (status == B_OK && type != S_IFREG) status = type == S_IFDIR ? B_IS_A_DIRECTORY : B_BAD_VALUE;
  if (status != B_OK) {
    Unset();
    status_ = status;
  }
  return status_;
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

status_t BFile::GetSize(off_t* size) const {
  return platform::statField(fd_, size, [](const struct stat& st) { return st.st_size; });
}
