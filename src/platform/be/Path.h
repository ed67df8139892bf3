// Paths: an absolute BeOS path held as text, with its leaf and its parent.
#pragma once

#include <string>

#include <SupportDefs.h>

class BEntry;

class BPath {
 public:
  BPath();
  BPath(const BPath& path);
  BPath(const BEntry* entry);
  BPath(const char* dir, const char* leaf = nullptr, bool normalize = false);
  virtual ~BPath();
  BPath& operator=(const BPath& path);

  // B_OK exactly when a path is held.
  status_t InitCheck() const;

  // Holds the path the entry names, as BEntry::GetPath gives it; B_NO_INIT
  // for an entry not set, B_BAD_VALUE for none.
  status_t SetTo(const BEntry* entry);
  // Holds path, and leaf (relative) after it when given. Normalized (as for
  // an entry, whose directory must then exist) when asked to or when the
  // path needs it: not absolute, "." or ".." in it, "//" or a final '/'.
  // B_NAME_TOO_LONG for B_PATH_NAME_LENGTH bytes or more.
  status_t SetTo(const char* path, const char* leaf = nullptr, bool normalize = false);
  // Holds nothing.
  void Unset();

  // The path, or null when none is held.
  const char* Path() const;
  // What follows its last '/' ("" for the root), or null when none is held.
  const char* Leaf() const;
  // Sets path to the directory this path is in; B_ENTRY_NOT_FOUND for the
  // root.
  status_t GetParent(BPath* path) const;

 private:
  std::string path_;
  status_t status_ = B_NO_INIT;
};
