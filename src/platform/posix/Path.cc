// Paths: text, normalized where the path asks for it.
#include <Path.h>

#include <string>
#include <utility>

#include <Entry.h>
#include <StorageDefs.h>
#include "platform/posix/host.h"

namespace {

// Whether the text must be normalized to be a path: not absolute, a final
// '/', or a part that is empty, "." or "..".
bool mustNormalize(const std::string& path) {
  if (path[0] != '/') return true;
  if (path.size() > 1 && path.back() == '/') return true;
  const std::string tail = path + "/";
  return tail.find("//") != std::string::npos || tail.find("/./") != std::string::npos ||
         tail.find("/../") != std::string::npos;
}

}  // namespace

BPath::BPath() = default;

BPath::BPath(const BPath& path) = default;

BPath::BPath(const BEntry* entry) { SetTo(entry); }

BPath::BPath(const char* dir, const char* leaf, bool normalize) { SetTo(dir, leaf, normalize); }

BPath::~BPath() = default;

BPath& BPath::operator=(const BPath& path) = default;

status_t BPath::InitCheck() const { return status_; }

status_t BPath::SetTo(const BEntry* entry) {
  Unset();
  if (!entry) return B_BAD_VALUE;
  if (entry->InitCheck() != B_OK) return status_ = B_NO_INIT;
  // The entry's directory as the kernel names it, every link and ".." on
  // the way resolved within the root, then the entry's name in it.
  platform::EntryDirectory dir(entry->path_.c_str());
  std::string path;
  status_t status = dir.status;
  if (status == B_OK) status = platform::pathOfDescriptor(dir.fd, &path);
  if (status != B_OK) return status_ = status;
  if (dir.name != ".") path.append(path == "/" ? "" : "/").append(dir.name);
  path_ = std::move(path);
  return status_ = B_OK;
}

status_t BPath::SetTo(const char* path, const char* leaf, bool normalize) {
  status_t status = path && !(leaf && *leaf == '/') ? B_OK : B_BAD_VALUE;
  std::string whole;
  if (status == B_OK) {
    whole = path;
    if (leaf) {
      if (!whole.empty() && whole.back() != '/') whole += '/';
      whole += leaf;
    }
    if (whole.empty()) status = B_BAD_VALUE;
    if (whole.size() >= B_PATH_NAME_LENGTH) status = B_NAME_TOO_LONG;
  }
  if (status == B_OK && (normalize || mustNormalize(whole))) {
    BEntry entry(whole.c_str());
    if (entry.InitCheck() == B_OK) return SetTo(&entry);
    status = entry.InitCheck();
  }
  Unset();
  if (status != B_OK) return status_ = status;
  path_ = std::move(whole);
  return status_ = B_OK;
}

void BPath::Unset() {
  path_.clear();
  status_ = B_NO_INIT;
}

const char* BPath::Path() const { return status_ == B_OK ? path_.c_str() : nullptr; }

const char* BPath::Leaf() const { return status_ == B_OK ? path_.c_str() + path_.rfind('/') + 1 : nullptr; }

status_t BPath::GetParent(BPath* path) const {
  if (!path) return B_BAD_VALUE;
  if (status_ != B_OK) return status_;
  if (path_ == "/") return B_ENTRY_NOT_FOUND;
  size_t slash = path_.rfind('/');
  return path->SetTo(path_.substr(0, slash == 0 ? 1 : slash).c_str());
}
