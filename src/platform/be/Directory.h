// Directories: listing their entries and creating new ones.
#pragma once

#include <dirent.h>
#include <limits.h>

#include <memory>
#include <string>

#include <Node.h>

class BDirectory : public BNode {
 public:
  BDirectory();
  // Opens the directory at path for reading its entries.
  BDirectory(const char* path);
  virtual ~BDirectory();

  // Opens the directory at path, a final link followed; returns InitCheck().
  status_t SetTo(const char* path);

  // Copies the next entries, "." and ".." among them, into buffer as the
  // host's dirent records, each d_reclen bytes long (from the buffer's
  // start, then one after another): at most count of them, as many as fit
  // of those one host read gave. Returns how many were copied, 0 after the
  // last (a directory removed meanwhile has no more), or a negative status:
  // the failed host read's, B_BUFFER_OVERFLOW when the next does not fit
  // (it is kept for the next call), B_FILE_ERROR when the directory is not
  // open, B_BAD_VALUE for no buffer or a count below 1. The order is the
  // host file system's.
  virtual int32 GetNextDirents(dirent* buffer, size_t bufferSize, int32 count = INT_MAX);

  // Creates the directory at the absolute path (its parent must exist),
  // whatever this object is set to: B_OK, B_FILE_EXISTS or another status.
  // dir, when not null, is set to the new directory.
  status_t CreateDirectory(const char* path, BDirectory* dir);

 private:
  friend class BEntry;
  friend class BNode;
  // What the paths of the open directory's entries start with: its BeOS path
  // without a final '/' ("" for the root); null when it is not open.
  const std::string* EntryPrefix() const;

  struct Listing;
  std::unique_ptr<Listing> listing_;
};
