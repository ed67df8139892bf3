#include "run/run_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "run/failure.h"

namespace {

constexpr char tagStart[] = ".rosterhop-";

// Tries for a tag that no other run holds.
constexpr int tagTries = 100;

// The length of the tag at name (".rosterhop-", digits, "-", digits), when
// what follows it is its end or a "-"; 0 when name starts with no tag.
size_t tagAt(const char* name) {
  if (std::strncmp(name, tagStart, sizeof tagStart - 1) != 0) return 0;
  const char* at = name + sizeof tagStart - 1;
  for (int part = 0; part < 2; ++part) {
    if (part == 1 && *at++ != '-') return 0;
    const char* digits = at;
    while (*at >= '0' && *at <= '9') ++at;
    if (at == digits) return 0;
  }
  return *at == '\0' || *at == '-' ? static_cast<size_t>(at - name) : 0;
}

}  // namespace

status_t RunFile::Make(const BDirectory& dir, const BString& dirPath, const char* leaf, mode_t widest, bool lock) {
  file_.Unset();
  path_.SetTo(dirPath.String());
  path_ << "/" << leaf;
  // Named before the file is made, so that removing it takes no look on the
  // way, which could fail where the removal would not.
  status_t status = entry_.SetTo(&dir, leaf);
  if (status != B_OK) return status;
  // Made under a umask that also keeps out everyone widest keeps out, so the
  // file is never open to more than that, not even for a moment. A new file
  // is never made executable, so only the read and write bits count.
  const mode_t keptOut = ~widest & 0666;
  const mode_t previous = keptOut ? umask(keptOut) : 0;
  if (keptOut) umask(previous | keptOut);
  status = file_.SetTo(&dir, leaf, B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
  if (keptOut) umask(previous);
  if (status != B_OK || !lock) return status;
  // Until its lock is held the file looks like a leftover to another run,
  // which may lock and remove it first: the name then holds no longer the
  // file made here, and that run removes it.
  status = lock_.Take(path_.String());
  if (status == B_NOT_SUPPORTED) return status;
  struct stat atName, made;
  if (status == B_OK) status = entry_.GetStat(&atName);
  if (status == B_OK) status = file_.GetStat(&made);
  if (status == B_OK && (atName.st_dev != made.st_dev || atName.st_ino != made.st_ino)) status = B_BUSY;
  if (status == B_OK) return B_OK;
  file_.Unset();
  if (status == B_BUSY || status == B_ENTRY_NOT_FOUND) return B_FILE_EXISTS;
  Remove();
  return status;
}

status_t RunFile::Replace(const char* path) {
  file_.Unset();
  status_t status = entry_.InitCheck();
  return status == B_OK ? entry_.Rename(path, true) : status;
}

status_t RunFile::MoveIn(BDirectory* dir, const char* leaf) {
  file_.Unset();
  status_t status = entry_.InitCheck();
  return status == B_OK ? entry_.MoveTo(dir, leaf, false) : status;
}

void RunFile::Remove() {
  file_.Unset();
  // An entry that could not be set says why itself.
  status_t status = entry_.InitCheck();
  if (status == B_OK) status = entry_.Remove();
  if (status != B_OK) reportFailure(path_.String(), status);
}

RunFiles::RunFiles(BDirectory& dir, const BString& dirPath, const char* replaced) : dir_(dir), dirPath_(dirPath) {
  if (replaced) prefix_ << "." << replaced;
}

status_t RunFiles::Start(RunFile& first, mode_t widest) {
  for (int attempt = 0; attempt < tagTries; ++attempt) {
    tag_.SetTo(tagStart);
    tag_ << static_cast<int>(getpid()) << "-" << attempt;
    BString leaf(prefix_);
    leaf << tag_;
    status_t status = first.Make(dir_, dirPath_, leaf.String(), widest, true);
    if (status == B_OK || status == B_NOT_SUPPORTED) {
      if (status == B_OK) ClearLeftovers();
      return B_OK;
    }
    if (status != B_FILE_EXISTS) {
      tag_.SetTo("");
      return status;
    }
  }
  tag_.SetTo("");
  return B_FILE_EXISTS;
}

status_t RunFiles::Make(RunFile& file, const char* name) {
  if (tag_.Length() == 0) return B_NO_INIT;
  BString leaf(tag_);
  leaf << "-" << name;
  return file.Make(dir_, dirPath_, leaf.String(), 0666, false);
}

size_t RunFiles::LockLength(const char* name) const {
  const size_t prefix = static_cast<size_t>(prefix_.Length());
  if (std::strncmp(name, prefix_.String(), prefix) != 0) return 0;
  const size_t tag = tagAt(name + prefix);
  if (tag == 0) return 0;
  // A new file is its own lock, and nothing follows its tag.
  if (prefix > 0) return name[prefix + tag] == '\0' ? prefix + tag : 0;
  return tag;
}

void RunFiles::ClearLeftovers() {
  BEntry entry;
  char name[B_FILE_NAME_LENGTH];
  while (dir_.GetNextEntry(&entry, false) == B_OK) {
    const size_t lockLength = entry.GetName(name) == B_OK ? LockLength(name) : 0;
    if (lockLength == 0) continue;
    // This run's own files are no leftovers; nor is anything but a plain file.
    const char* tag = name + prefix_.Length();
    struct stat st;
    if ((lockLength - prefix_.Length() == static_cast<size_t>(tag_.Length()) &&
         std::strncmp(tag, tag_.String(), static_cast<size_t>(tag_.Length())) == 0) ||
        entry.GetStat(&st) != B_OK || !S_ISREG(st.st_mode))
      continue;
    BString path(dirPath_);
    path << "/" << name;
    BString lockPath(dirPath_);
    lockPath << "/";
    lockPath.Append(name, static_cast<int32>(lockLength));
    platform::FileLock lock;
    status_t status = lock.Take(lockPath.String());
    // Held: its run is still at work.
    if (status == B_BUSY) continue;
    // Gone: another run removed the file first; or, for a hidden file, its
    // run's lock file is gone, and so is its run.
    if (status == B_ENTRY_NOT_FOUND) {
      if (lockLength == std::strlen(name)) continue;
      status = B_OK;
    }
    if (status == B_OK) status = entry.Remove();
    if (status != B_OK && status != B_ENTRY_NOT_FOUND) reportFailure(path.String(), status);
  }
}
