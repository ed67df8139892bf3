// Directories: listing their entries and creating new ones.
#pragma once

#include <memory>
#include <string>

#include <Entry.h>
#include <Node.h>

class BDirectory : public BNode {
 public:
  BDirectory();
  // Opens the directory at path for reading its entries.
  BDirectory(const char* path);
  virtual ~BDirectory();

  // Opens the directory at path, a final link followed; returns InitCheck().
  status_t SetTo(const char* path);

  // Sets entry to the next entry, its path the directory's, "/" and the
  // name (traverse true gives B_BAD_VALUE, as for BEntry::SetTo);
  // B_ENTRY_NOT_FOUND after the last, the entry then unset. The order is
  // the host file system's.
  virtual status_t GetNextEntry(BEntry* entry, bool traverse = false);
  // Starts the entries again at the first.
  virtual status_t Rewind();
  // The number of entries GetNextEntry yields ("." and ".." never count),
  // or a negative status when the directory is not open. The entries then
  // start again at the first.
  virtual int32 CountEntries();

  // Creates the directory at the absolute path (its parent must exist),
  // whatever this object is set to: B_OK, B_FILE_EXISTS or another status.
  // dir, when not null, is set to the new directory.
  status_t CreateDirectory(const char* path, BDirectory* dir);

 private:
  friend class BEntry;
  // What the paths of the open directory's entries start with: its BeOS path
  // without a final '/' ("" for the root); null when it is not open.
  const std::string* EntryPrefix() const;

  struct Listing;
  std::unique_ptr<Listing> listing_;
};
