// Paths: strings, normalized where the path asks for it.
#include <Entry.h>
#include <Path.h>
#include <StorageDefs.h>

#include <string>
#include <utility>

namespace {

// Whether the string must be normalized to be a path: not absolute, a final
// '/', or a component that is empty, "." or "..".
bool mustNormalize(const std::string& path) {
  if (path[0] != '/') return true;
  if (path.size() > 1 && path.back() == '/') return true;
  const std::string tail = path + "/";
  return tail.find("//") != std::string::npos || tail.find("/./") != std::string::npos ||
         tail.find("/../") != std::string::npos;
}

}  // namespace

BPath::BPath() = default;

BPath::BPath(const char* dir, const char* leaf, bool normalize) {
  status_t status = dir && !(leaf && *leaf == '/') ? B_OK : B_BAD_VALUE;
  std::string whole;
  if (status == B_OK) {
    whole = dir;
    if (leaf) {
      if (!whole.empty() && whole.back() != '/') whole += '/';
      whole += leaf;
    }
    if (whole.empty()) status = B_BAD_VALUE;
    if (whole.size() >= B_PATH_NAME_LENGTH) status = B_NAME_TOO_LONG;
  }
  if (status == B_OK && (normalize || mustNormalize(whole))) {
    BEntry entry(whole.c_str());
    if (entry.InitCheck() == B_OK) {
      entry.GetPath(this);
      return;
    }
    status = entry.InitCheck();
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
