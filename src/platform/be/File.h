// Files: reading and writing data.
#pragma once

#include <Node.h>
#include <StorageDefs.h>

class BFile : public BNode {
 public:
  BFile();
  BFile(const char* path, uint32_t openMode);

  // Opens path in openMode (B_READ_ONLY, B_WRITE_ONLY or B_READ_WRITE, with
  // B_CREATE_FILE, B_ERASE_FILE and B_FAIL_IF_EXISTS as wanted); new files
  // get permissions (0666 unless given) less the umask. B_FAIL_IF_EXISTS
  // creates the file, and gives B_FILE_EXISTS for anything already at the
  // path, a link included. Returns InitCheck().
  status_t SetTo(const char* path, uint32_t openMode, mode_t permissions = 0666);
  using BNode::SetTo;

  // Reads up to size bytes at the current position, which moves on; the
  // count (0 at end of file), or a negative status.
  ssize_t Read(void* buffer, size_t size);
  // Writes size bytes at the current position, which moves on; the count
  // written (short only on failure part way), or a negative status. What
  // was written is in the file when it returns.
  ssize_t Write(const void* buffer, size_t size);
  // The file's size in bytes.
  status_t GetSize(off_t* size) const;
};
