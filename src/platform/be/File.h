// Files: reading and writing data.
#pragma once

#include <Node.h>
#include <StorageDefs.h>

class BFile : public BNode {
 public:
  BFile();
  BFile(const char* path, uint32 openMode);
  virtual ~BFile();

  // Opens path, a final link followed, with openMode: B_READ_ONLY or
  // B_READ_WRITE, with B_CREATE_FILE and B_FAIL_IF_EXISTS as wanted, and
  // any other open(2) flag (O_WRONLY, O_TRUNC, O_NONBLOCK...). A new file
  // gets 0666 less the umask; with B_CREATE_FILE | B_FAIL_IF_EXISTS
  // anything already at the path, a link included, gives B_FILE_EXISTS.
  // Whatever kind of node is there is opened; only reading it may fail.
  // Returns InitCheck().
  status_t SetTo(const char* path, uint32 openMode);
  // The same for path relative to dir (an absolute path is taken from the
  // root): one lookup of the leaf rather than of every directory on the way.
  status_t SetTo(const BDirectory* dir, const char* path, uint32 openMode);

  // Reads up to size bytes at the current position, which moves on; the
  // count (0 at end of file), or a negative status (InitCheck() when the
  // file is not open).
  virtual ssize_t Read(void* buffer, size_t size);
  // Writes at most size bytes at the current position in one host write,
  // the position moving on: the count written, which may be fewer than size,
  // or a negative status (InitCheck() when the file is not open).
  virtual ssize_t Write(const void* buffer, size_t size);
};
