// Directories: reading their entries and creating new ones.
#pragma once

#include <Node.h>
#include <dirent.h>
#include <limits.h>

#include <memory>
#include <string>

class BDirectory : public BNode {
 public:
  BDirectory();
  // Opens the directory at path, as SetTo does.
  BDirectory(const char* path);
  virtual ~BDirectory();

  // Opens the directory at path, following a final symbolic link; returns
  // InitCheck().
  status_t SetTo(const char* path);

  // Copies the next entries, "." and ".." included, into buffer as the
  // host's dirent records, one after another from the start of the buffer,
  // each d_reclen bytes long: at most count of them, and no more than one
  // getdents64 call returned. Returns the number copied, 0 after the last entry
  // (also when the directory was removed meanwhile), or a negative status:
  // the failed host read's, B_BUFFER_OVERFLOW when the next record does not
  // fit in the buffer (the next call returns it), B_FILE_ERROR when no
  // directory is open, B_BAD_VALUE for a null buffer or a count below 1.
  // Entries come in the host file system's order.
  virtual int32 GetNextDirents(dirent* buffer, size_t bufferSize, int32 count = INT_MAX);

  // Creates a directory at the absolute path, whose parent must exist,
  // whatever directory this object has open: B_OK, B_FILE_EXISTS or the
  // status of the failure. When dir is not null, it is set to the new
  // directory.
  status_t CreateDirectory(const char* path, BDirectory* dir);

 private:
  // Entries and nodes are opened by their names within an open directory.
  friend class BEntry;
  friend class BNode;
  // The prefix of the paths of the open directory's entries: its BeOS path
  // without a final '/' ("" for the root); null when no directory is open.
  const std::string* EntryPrefix() const;
  // Opens the directory that dirFd is open on, whose BeOS path is path.
  status_t OpenWithin(int dirFd, const std::string& path);
  // Starts the listing of the directory just opened at path; returns B_OK.
  status_t Listed(const std::string& path);

  // The open directory's path, and the records of the last host read.
  struct Listing;
  std::unique_ptr<Listing> listing_;
};
