// Directories: reading their entries and creating new ones.
#pragma once

#include <Node.h>
#include <dirent.h>
#include <limits.h>

#include <string>

class BDirectory : public BNode {
 public:
  BDirectory();
  BDirectory(const char* path);
  virtual ~BDirectory();

  // Opens the directory at the absolute path, following a final symbolic
  // link; returns InitCheck().
  status_t SetTo(const char* path);

  // Reads the next entries, "." and ".." among them, into buffer in one
  // host read, as many as fit (count is not taken): the number read, 0
  // after the last (also in a directory removed meanwhile), or a negative
  // status.
  virtual int32 GetNextDirents(dirent* buffer, size_t bufferSize, int32 count = INT_MAX);

  // Creates a directory at the absolute path, whose parent must exist:
  // B_OK, B_FILE_EXISTS or the status of the failure. dir is not set.
  status_t CreateDirectory(const char* path, BDirectory* dir);

 private:
  // Entries and nodes are opened by name within an open directory.
  friend class BEntry;
  friend class BNode;
  // The BeOS path before the names of the open directory's entries, without
  // a final '/' ("" for the root); null when no directory is open.
  const std::string* EntryPrefix() const;
  // path is the BeOS path of dirFd's directory.
  status_t OpenWithin(int dirFd, const std::string& path);
  // Keeps path, without its final '/', as the prefix; returns B_OK.
  status_t Listed(const std::string& path);

  std::string prefix_;
};
