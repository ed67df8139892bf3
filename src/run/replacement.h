// Replacing one file whole: the new file is made beside the old one under a
// hidden name, written, synced and only then renamed over it, so that a run
// that fails part way leaves the old file as it was.
#pragma once

#include <Entry.h>
#include <File.h>
#include <String.h>
#include <sys/types.h>

#include <cstddef>

#include "platform/system.h"
#include "run/outcome.h"
#include "run/run_files.h"

class FileReplacement {
 public:
  // A symbolic link to a plain file stands for that file, and stays. Locks the
  // old file, which must be a plain file if there, waiting while another run
  // replaces it (B_INTERRUPTED ends the wait); makes the new file beside it,
  // with no wider bits, and clears what killed runs left.
  Failure Open(const BString& path);
  // The old file's attributes, access ACL, owner and group where the system
  // allows, and permission bits.
  Failure TakeOver();
  Failure Write(const char* bytes, size_t length);
  // Syncs the new file and renames it over the old one, if that is still at
  // the name; before the rename an interrupt stops it with B_INTERRUPTED.
  Failure Commit();
  // Once committed, syncs the directory and the volume, so that the rename
  // lasts through a power cut.
  Failure Sync();

  // The path failures name, a link followed.
  const BString& Path() const { return path_; }

 private:
  // From one stat. The new file replaces only this node, never one put at the
  // name since; it stays open for its attributes.
  struct OldFile {
    BFile node;
    bool exists = false;
    mode_t permissions = 0;
    uid_t owner = 0;
    gid_t group = 0;
    dev_t device = 0;
    ino_t inode = 0;
  };

  // entry is set to the file, unless its directory cannot be opened.
  status_t Place(const BString& path, BEntry* entry);
  // regular is cleared for anything but a plain file.
  status_t StatOldFile(bool* regular);
  // Where one attribute fails, failed names it.
  status_t CopyAttributes(BString* failed);
  // Always, without an old file; or the status of a stat that failed.
  status_t IsStillTheOldFile(bool* still) const;

  BString directory_;  // where the file lies: its directory, its name and its path
  BString leaf_;
  BString path_;
  OldFile old_;
  platform::FileLock oldLock_;  // on the old file's node, while this run replaces it
  RunFiles files_;
  RunFile made_;
};
