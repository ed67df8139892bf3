#include "run/run_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "run/listing.h"
#include "run/outcome.h"

namespace {

constexpr char tagStart[] = ".rosterhop-";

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

// The Be API takes no mode for a new file: the bits are masked instead.
status_t createExclusive(BFile& file, const BDirectory& dir, const char* leaf, mode_t maskedBits) {
  platform::CreationMask mask(maskedBits);
  return file.SetTo(&dir, leaf, B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
}

// Masked where a directory would give a new file more than its mode (a
// default ACL, another group), until the file has what it is to have.
constexpr mode_t groupAndOther = S_IRWXG | S_IRWXO;

}  // namespace

RunFile::~RunFile() {
  if (ours_) Remove();
}

status_t RunFile::Make(const BDirectory& dir, const BString& dirPath, const char* leaf, mode_t maskedBits) {
  path_.SetTo(dirPath.String());
  path_ << "/" << leaf;
  // Named before the file is made, so that removing it takes no stat, which
  // could fail where the removal would not.
  status_t status = entry_.SetTo(&dir, leaf);
  if (status == B_OK) status = createExclusive(file_, dir, leaf, maskedBits);
  ours_ = status == B_OK;
  return status;
}

status_t RunFile::Lock() {
  // Until its lock is held the file looks like a leftover to another run,
  // which may lock and remove it first.
  status_t status = lock_.Take(file_);
  if (status == B_NOT_SUPPORTED) return status;
  struct stat atName, made;
  if (status == B_OK) status = entry_.GetStat(&atName);
  if (status == B_OK) status = file_.GetStat(&made);
  const bool takenAway = status == B_BUSY || status == B_ENTRY_NOT_FOUND ||
                         (status == B_OK && (atName.st_dev != made.st_dev || atName.st_ino != made.st_ino));
  if (!takenAway) return status;
  file_.Unset();
  ours_ = false;
  return B_FILE_EXISTS;
}

status_t RunFile::Replace(const char* leaf) {
  file_.Unset();
  status_t status = entry_.Rename(leaf, true);
  if (status == B_OK) ours_ = false;
  return status;
}

status_t RunFile::MoveIn(BDirectory* dir, const char* leaf) {
  file_.Unset();
  status_t status = entry_.MoveTo(dir, leaf, false);
  if (status == B_OK) ours_ = false;
  return status;
}

void RunFile::Keep() {
  file_.Unset();
  ours_ = false;
}

void RunFile::Remove() {
  file_.Unset();
  ours_ = false;
  status_t status = entry_.Remove();
  if (status != B_OK) reportFailure(path_.String(), status);
}

status_t RunFiles::Open(const BString& dirPath) {
  dirPath_ = dirPath;
  return ReadDefaults(dir_.SetTo(dirPath.String()));
}

status_t RunFiles::Open(const BEntry& replaced, const BString& dirPath) {
  dirPath_ = dirPath;
  char leaf[B_FILE_NAME_LENGTH];
  status_t status = replaced.GetName(leaf);
  prefix_.SetTo(".");
  prefix_ << leaf;
  return ReadDefaults(status == B_OK ? replaced.GetParent(&dir_) : status);
}

status_t RunFiles::ReadDefaults(status_t opened) {
  if (opened == B_OK) opened = defaults_.Read(dir_);
  if (opened == B_OK) destination_ = defaults_;
  return opened;
}

status_t RunFiles::SetDestination(BDirectory& destination) { return destination_.Read(destination); }

void RunFiles::SetReplacedNode(dev_t device, ino_t inode) {
  replacedKnown_ = true;
  replacedDevice_ = device;
  replacedInode_ = inode;
}

status_t RunFiles::Start(RunFile& first, mode_t maskedBits) {
  // Where the caller masks no bits, the file gets what the directory gives.
  const bool given = maskedBits == 0 && defaults_.Widen();
  if (defaults_.Widen()) maskedBits |= groupAndOther;
  for (int attempt = 0; attempt < tagTries; ++attempt) {
    tag_.SetTo(tagStart);
    tag_ << static_cast<int>(getpid()) << "-" << attempt;
    BString leaf(prefix_);
    leaf << tag_;
    status_t status = first.Make(dir_, dirPath_, leaf.String(), maskedBits);
    if (status == B_OK) status = first.Lock();
    const bool locked = status == B_OK;
    if ((locked || status == B_NOT_SUPPORTED) && given) status = defaults_.GiveTo(first.File());
    if (status == B_NOT_SUPPORTED) return B_OK;
    if (status == B_OK) {
      if (locked) ClearLeftovers();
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
  const bool widen = defaults_.Widen() || destination_.Widen();
  status_t status = file.Make(dir_, dirPath_, leaf.String(), widen ? groupAndOther : 0);
  if (status == B_OK && widen) status = destination_.GiveTo(file.File());
  return status;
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
  // Named, since what killed runs left there stays.
  status_t status = forEachEntryName(dir_, [this](const char* name) {
    ClearIfLeftover(name);
    return true;
  });
  if (status != B_OK) reportFailure(dirPath_.String(), status);
}

void RunFiles::ClearIfLeftover(const char* name) {
  const size_t lockLength = LockLength(name);
  if (lockLength == 0) return;
  // This run's own files are no leftovers; nor is anything but a plain file.
  const char* tag = name + prefix_.Length();
  if (lockLength - prefix_.Length() == static_cast<size_t>(tag_.Length()) &&
      std::strncmp(tag, tag_.String(), static_cast<size_t>(tag_.Length())) == 0)
    return;
  BEntry entry(&dir_, name);
  struct stat st;
  if (entry.GetStat(&st) != B_OK || !S_ISREG(st.st_mode)) return;
  BString path(dirPath_);
  path << "/" << name;
  // Another name of the file replaced is a new file renamed over it: its run
  // is gone, and the lock it shares is this run's own.
  const bool replacedName = replacedKnown_ && st.st_ino == replacedInode_ && st.st_dev == replacedDevice_;
  status_t status = B_OK;
  if (!replacedName) {
    BString lockPath(dirPath_);
    lockPath << "/";
    lockPath.Append(name, static_cast<int32>(lockLength));
    platform::FileLock lock;
    status = lock.Take(lockPath.String());
    // Held: its run is still at work.
    if (status == B_BUSY) return;
    // Gone: another run removed the file first; or, for a hidden file, its
    // run's lock file is gone, and so is its run.
    if (status == B_ENTRY_NOT_FOUND) {
      if (lockLength == std::strlen(name)) return;
      status = B_OK;
    }
  }
  if (status == B_OK) status = entry.Remove();
  if (status != B_OK && status != B_ENTRY_NOT_FOUND) reportFailure(path.String(), status);
}
