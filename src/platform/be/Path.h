// Paths: an absolute BeOS path held as a string, with its leaf and its parent.
#pragma once

#include <SupportDefs.h>

#include <string>

class BEntry;

class BPath {
 public:
  BPath();
  // Holds the absolute path dir as it is; leaf and normalize are not taken.
  BPath(const char* dir, const char* leaf = nullptr, bool normalize = false);
  virtual ~BPath();
  BPath(const BPath&) = delete;
  BPath& operator=(const BPath&) = delete;

  // B_OK exactly when a path is held.
  status_t InitCheck() const;

  const char* Path() const;
  // What follows the last '/'.
  const char* Leaf() const;
  // Sets path to the directory this path is in.
  status_t GetParent(BPath* path) const;

 private:
  friend class BEntry;
  // Holds path when status is B_OK, and none otherwise; returns status.
  status_t SetResult(status_t status, std::string path);

  std::string path_;
  status_t status_ = B_NO_INIT;
};
