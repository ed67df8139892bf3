// Entries: a path, whether or not anything is there yet.
#pragma once

#include <sys/stat.h>

#include <SupportDefs.h>

class BNode;
class BDirectory;

class BEntry {
 public:
  BEntry();
  BEntry(const char* path, bool traverse = false);
  ~BEntry();
  BEntry(const BEntry&) = delete;
  BEntry& operator=(const BEntry&) = delete;

  // Names path; B_OK when the path's directory exists (the entry itself
  // need not). A final link is never followed: traverse true gives
  // B_BAD_VALUE. Returns InitCheck().
  status_t SetTo(const char* path, bool traverse = false);
  // Releases the entry; it may be set again.
  void Unset();
  status_t InitCheck() const;

  // Whether an entry exists at the path named.
  bool Exists() const;
  // What the host knows of the entry itself, a link not followed.
  status_t GetStat(struct stat* st) const;
  // Whether the path names a directory, a final link followed.
  bool IsDirectory() const;
  // Copies the leaf name, at most 255 bytes and a NUL, into a buffer of 256.
  status_t GetName(char* buffer) const;
  // Moves the entry to the absolute path; with clobber an entry there is
  // replaced in one step, without it an existing one gives B_FILE_EXISTS.
  // The entry then names the new path.
  status_t Rename(const char* path, bool clobber = false);
  // Removes the entry from its directory (files and links only).
  status_t Remove();

  // The BeOS path the entry names ("" when unset).
  const char* Path() const;

 private:
  friend class BNode;
  friend class BDirectory;
  struct Data;
  Data* data_;
};
