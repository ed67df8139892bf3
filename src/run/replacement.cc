#include "run/replacement.h"

#include <Directory.h>
#include <Entry.h>
#include <Path.h>
#include <fs_attr.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/system.h"

status_t FileReplacement::Place(const BString& path, BEntry* entry) {
  BPath given(path.String());
  BPath parent;
  status_t status = given.InitCheck();
  if (status == B_OK) status = given.GetParent(&parent);
  if (status != B_OK) return status;
  directory_.SetTo(parent.Path());
  leaf_.SetTo(given.Leaf());
  path_ = path;
  // A directory that cannot be opened is the directory's failure.
  if (entry->SetTo(path.String()) != B_OK || !entry->IsSymLink()) return B_OK;
  // A link that leads nowhere, or to anything but a plain file, is refused:
  // nothing is then made anywhere.
  BPath resolved;
  status = entry->SetTo(path.String(), true);
  if (status == B_OK && !entry->Exists()) status = B_ENTRY_NOT_FOUND;
  if (status == B_OK && !entry->IsFile()) status = entry->IsDirectory() ? B_IS_A_DIRECTORY : B_BAD_VALUE;
  if (status == B_OK) status = entry->GetPath(&resolved);
  if (status == B_OK) status = resolved.GetParent(&parent);
  if (status != B_OK) return status;
  directory_.SetTo(parent.Path());
  leaf_.SetTo(resolved.Leaf());
  path_.SetTo(resolved.Path());
  return B_OK;
}

status_t FileReplacement::StatOldFile(bool* regular) {
  old_.exists = false;
  *regular = true;
  // Without blocking, so that a FIFO at the name never waits for a writer.
  old_.node.SetTo(&files_.Directory(), leaf_.String(), B_READ_ONLY | O_NONBLOCK);
  if (old_.node.InitCheck() == B_ENTRY_NOT_FOUND) return B_OK;
  if (old_.node.InitCheck() != B_OK) return old_.node.InitCheck();
  // One stat for all: each of GetPermissions, GetOwner and GetGroup stats
  // again, and one that failed alone would hand the file to whoever runs the
  // tool.
  struct stat st;
  if (status_t status = old_.node.GetStat(&st); status != B_OK) return status;
  if (!S_ISREG(st.st_mode)) {
    *regular = false;
    return S_ISDIR(st.st_mode) ? B_IS_A_DIRECTORY : B_BAD_VALUE;
  }
  old_.exists = true;
  old_.permissions = st.st_mode & 07777;
  old_.owner = st.st_uid;
  old_.group = st.st_gid;
  old_.device = st.st_dev;
  old_.inode = st.st_ino;
  files_.SetReplacedNode(st.st_dev, st.st_ino);
  return B_OK;
}

Failure FileReplacement::Open(const BString& path) {
  // Another run replacing the same file holds the old file's lock: this run
  // waits, then starts over from the name, which leads to that run's file.
  for (;;) {
    BEntry entry;
    if (status_t status = Place(path, &entry); status != B_OK) return {path, status};
    // Found once, so the new file is made, renamed and synced there whatever
    // happens to the path meanwhile.
    status_t status = entry.InitCheck();
    if (status == B_OK) status = files_.Open(entry, directory_);
    if (status != B_OK) return {directory_, status};
    // From here on every failure names the file where the link leads.
    bool regular;
    status = StatOldFile(&regular);
    if (!regular) {
      Failure failure(path_, status);
      failure.reason = "is not a regular file";
      return failure;
    }
    if (status == B_OK && old_.exists) status = oldLock_.Wait(old_.node);
    if (status == B_NOT_SUPPORTED) status = B_OK;
    if (status != B_OK) return {path_, status};
    bool still;
    if ((status = IsStillTheOldFile(&still)) != B_OK) return {path_, status};
    if (still) break;
  }
  // Never open to more than the old file, not even for a moment: made with no
  // group or other bits, which no default ACL adds to, it takes the old
  // owner, ACL and bits once made. Writable by its owner until the attributes
  // are copied: a file whose bits forbid writing takes no attribute, even
  // through a descriptor open for writing.
  const mode_t maskedBits = old_.exists ? S_IRWXG | S_IRWXO | (S_IRUSR & ~old_.permissions) : 0;
  if (status_t status = files_.Start(made_, maskedBits); status != B_OK) return {directory_, status};
  return {};
}

status_t FileReplacement::CopyAttributes(BString* failed) {
  BFile& to = made_.File();
  char name[B_ATTR_NAME_LENGTH];
  std::vector<char> data;
  for (bool first = true;; first = false) {
    status_t status = old_.node.GetNextAttrName(name);
    if (status == B_ENTRY_NOT_FOUND) return B_OK;
    // The listing answers a volume without attributes as it answers some
    // failures: the volume tells which. Such a volume has none to copy.
    if (status != B_OK && first && platform::volumeHoldsAttributes(path_.String()) == B_NOT_SUPPORTED) return B_OK;
    if (status != B_OK) return status;
    failed->SetTo(name);
    attr_info info;
    if ((status = old_.node.GetAttrInfo(name, &info)) != B_OK) return status;
    // Never an empty buffer: the Be API takes no buffer at all for no bytes.
    const size_t size = static_cast<size_t>(info.size);
    data.resize(std::max<size_t>(size, 1));
    ssize_t got = old_.node.ReadAttr(name, info.type, 0, data.data(), size);
    if (got < 0) return static_cast<status_t>(got);
    ssize_t put = to.WriteAttr(name, info.type, 0, data.data(), static_cast<size_t>(got));
    if (put < 0) return static_cast<status_t>(put);
    if (got != info.size || put != got) return B_ERROR;
    failed->SetTo("");
  }
}

Failure FileReplacement::TakeOver() {
  if (!old_.exists) return {};
  BString attribute;
  if (status_t status = CopyAttributes(&attribute); status != B_OK) return {path_, status, attribute};
  BFile& file = made_.File();
  // Owner and group before the ACL, so that the old group's entry never
  // applies to another group, and before the bits, which a change of owner
  // may clear. A group that cannot be kept (a set-group-ID directory gave its
  // own, and the user is not in the old one) gets nothing.
  file.SetOwner(old_.owner);
  const bool groupKept = file.SetGroup(old_.group) == B_OK;
  bool copied = false;
  if (status_t status = platform::copyAccessAcl(old_.node, file, groupKept, &copied); status != B_OK)
    return {path_, status};
  old_.node.Unset();
  // With an ACL the group bits are its mask, which the named entries keep;
  // without, they are the group's.
  mode_t permissions = old_.permissions;
  if (!groupKept && !copied) permissions &= ~S_IRWXG;
  // After the ACL, whose mask they set as the old file's bits show it.
  status_t status = file.SetPermissions(permissions);
  // A volume that keeps no permission bits has none to keep.
  if (status != B_OK && !platform::isUnsupported(status)) return {path_, status};
  return {};
}

Failure FileReplacement::Write(const char* bytes, size_t length) {
  // The rest of a short write goes in the next, which says why if it fails.
  while (length > 0) {
    ssize_t put = made_.File().Write(bytes, length);
    if (put <= 0) return {path_, put < 0 ? static_cast<status_t>(put) : B_ERROR};
    bytes += put;
    length -= static_cast<size_t>(put);
  }
  return {};
}

status_t FileReplacement::IsStillTheOldFile(bool* still) const {
  *still = true;
  if (!old_.exists) return B_OK;
  // Haiku's kits find the directory again by its path: one renamed meanwhile
  // sets no entry (B_ENTRY_NOT_FOUND), as if the list were gone.
  BEntry entry(&files_.Directory(), leaf_.String());
  struct stat st;
  status_t status = entry.InitCheck();
  if (status == B_OK) status = entry.GetStat(&st);
  *still = status == B_OK && st.st_dev == old_.device && st.st_ino == old_.inode;
  return status == B_ENTRY_NOT_FOUND ? B_OK : status;
}

Failure FileReplacement::Commit() {
  status_t status = made_.File().Sync();
  made_.File().Unset();
  // Until the rename the new file is all there is to undo.
  if (status == B_OK && platform::interrupted()) status = B_INTERRUPTED;
  // A file something else put at the name meanwhile stays, and the run fails.
  // Without an old file the last rename wins, as between two runs.
  bool still;
  if (status == B_OK) status = IsStillTheOldFile(&still);
  if (status == B_OK && !still) status = B_BUSY;
  if (status == B_OK) status = made_.Replace(leaf_.String());
  if (status != B_OK) return {path_, status};
  return {};
}

Failure FileReplacement::Sync() {
  // The volume's sync covers the directory's fsync, but on Haiku sync()
  // reports no failure and only the fsync can. No fsync commits BFS's journal.
  status_t status = files_.Directory().Sync();
  if (status == B_OK) status = platform::syncVolume(files_.Directory());
  if (status == B_OK) return {};
  Failure failure(directory_, status);
  failure.step = "sync";
  return failure;
}
