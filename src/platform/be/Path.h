// Paths: an absolute BeOS path held as a string, with its leaf and its parent.
#pragma once

#include <SupportDefs.h>

#include <string>

class BEntry;

class BPath {
 public:
  BPath();
  // Holds dir, an absolute path, and leaf (a relative path) after it when
  // given, as they are: nothing is normalized. B_BAD_VALUE for a relative
  // dir, B_NAME_TOO_LONG for B_PATH_NAME_LENGTH bytes or more.
  BPath(const char* dir, const char* leaf = nullptr, bool normalize = false);
  virtual ~BPath();
  BPath(const BPath&) = delete;
  BPath& operator=(const BPath&) = delete;

  // B_OK exactly when a path is held.
  status_t InitCheck() const;

  // The path, or null when none is held.
  const char* Path() const;
  // What follows its last '/' ("" for the root), or null when none is held.
  const char* Leaf() const;
  // Sets path to the directory this path is in; B_ENTRY_NOT_FOUND for the
  // root.
  status_t GetParent(BPath* path) const;

 private:
  // BEntry::GetPath sets the path it gives.
  friend class BEntry;
  // Sets the path to path when status is B_OK, and to none otherwise, with
  // status as InitCheck(); returns status.
  status_t SetResult(status_t status, std::string path);

  std::string path_;
  status_t status_ = B_NO_INIT;
};
