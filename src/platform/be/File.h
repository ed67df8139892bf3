// Files: reading and writing data.
#pragma once

#include <Node.h>
#include <StorageDefs.h>

class BFile : public BNode {
 public:
  BFile();
  // Opens path, as SetTo does.
  BFile(const char* path, uint32 openMode);
  virtual ~BFile();

  // Opens path, following a final symbolic link, with openMode: B_READ_ONLY
  // or B_READ_WRITE, with B_CREATE_FILE and B_FAIL_IF_EXISTS as wanted, and
  // any other open(2) flag (O_WRONLY, O_TRUNC, O_NONBLOCK...). A new file
  // gets mode 0666 less the bits of a platform::CreationMask alive, and less
  // the umask. With B_CREATE_FILE | B_FAIL_IF_EXISTS,
  // anything already at the path, a symbolic link included, gives
  // B_FILE_EXISTS. Opened for reading, whatever kind of node is at the path
  // opens; only a read of it may fail. Returns InitCheck().
  status_t SetTo(const char* path, uint32 openMode);
  // The same for path relative to dir (an absolute path is resolved from
  // the root): the host looks up the name in the open directory rather than
  // every directory on the way.
  status_t SetTo(const BDirectory* dir, const char* path, uint32 openMode);

  // Reads up to size bytes from the current position, which moves past
  // them: the number read (0 at the end of the file), or a negative status
  // (InitCheck() when no file is open).
  virtual ssize_t Read(void* buffer, size_t size);
  // Writes at most size bytes at the current position in one host write,
  // the position moving past them: the number written, which may be fewer
  // than size, or a negative status (InitCheck() when no file is open).
  virtual ssize_t Write(const void* buffer, size_t size);
};
