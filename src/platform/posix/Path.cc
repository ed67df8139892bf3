// Paths: absolute BeOS paths held as strings.
#include <Path.h>
#include <StorageDefs.h>

#include <string>
#include <utility>

BPath::BPath() = default;

// Held as given: the program's paths are absolute and whole, so none needs
// normalizing, which Haiku's does through an entry.
BPath::BPath(const char* dir, const char* leaf, bool) {
  status_t status = dir && *dir == '/' && !(leaf && *leaf == '/') ? B_OK : B_BAD_VALUE;
  std::string whole;
  if (status == B_OK) {
    whole = dir;
    if (leaf) whole.append(whole.back() == '/' ? "" : "/").append(leaf);
    if (whole.size() >= B_PATH_NAME_LENGTH) status = B_NAME_TOO_LONG;
  }
  SetResult(status, std::move(whole));
}

BPath::~BPath() = default;

status_t BPath::InitCheck() const { return status_; }

const char* BPath::Path() const { return status_ == B_OK ? path_.c_str() : nullptr; }

const char* BPath::Leaf() const { return status_ == B_OK ? path_.c_str() + path_.rfind('/') + 1 : nullptr; }

status_t BPath::GetParent(BPath* path) const {
  if (!path) return B_BAD_VALUE;
  if (status_ != B_OK) return status_;
  if (path_ == "/") return B_ENTRY_NOT_FOUND;
  size_t slash = path_.rfind('/');
  return path->SetResult(B_OK, path_.substr(0, slash == 0 ? 1 : slash));
}

status_t BPath::SetResult(status_t status, std::string path) {
  if (status == B_OK)
    path_ = std::move(path);
  else
    path_.clear();
  return status_ = status;
}
