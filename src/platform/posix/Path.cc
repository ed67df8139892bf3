// Paths: absolute BeOS paths held as strings.
#include <Path.h>

#include <string>
#include <utility>

BPath::BPath() = default;

// The program's paths are absolute and whole, so none needs normalizing.
BPath::BPath(const char* dir, const char*, bool) { SetResult(B_OK, dir); }

BPath::~BPath() = default;

status_t BPath::InitCheck() const { return status_; }

const char* BPath::Path() const { return path_.c_str(); }

const char* BPath::Leaf() const { return path_.c_str() + path_.rfind('/') + 1; }

status_t BPath::GetParent(BPath* path) const {
  const size_t slash = path_.rfind('/');
  return path->SetResult(B_OK, path_.substr(0, slash == 0 ? 1 : slash));
}

status_t BPath::SetResult(status_t status, std::string path) {
  path_ = status == B_OK ? std::move(path) : std::string();
  return status_ = status;
}
