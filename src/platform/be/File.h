// Files: reading and writing data.
#pragma once

#include <Node.h>
#include <StorageDefs.h>

class BFile : public BNode {
 public:
  BFile();
  BFile(const char* path, uint32 openMode);
  virtual ~BFile();

  // Opens the absolute path, following a final symbolic link, with openMode
  // and any other open(2) flags given with it. A new file gets mode 0666
  // less the umask and any platform::CreationMask alive. Returns InitCheck().
  status_t SetTo(const char* path, uint32 openMode);
  // The same for a name in the open directory dir.
  status_t SetTo(const BDirectory* dir, const char* path, uint32 openMode);

  // Reads up to size bytes at the current position: the number read, 0 at
  // the end, or a negative status.
  virtual ssize_t Read(void* buffer, size_t size);
  // Writes up to size bytes at the current position in one host write,
  // which may put fewer: the number written, or a negative status.
  virtual ssize_t Write(const void* buffer, size_t size);
};
