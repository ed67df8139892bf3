// Replacing one file whole. The new file is made beside the old one under a
// hidden name, written, synced and only then renamed over it, so that a run
// that fails or is interrupted part way leaves the old file as it was; a
// replacement dropped before its commit removes its new file.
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
  // Finds the file at path: a symbolic link to a plain file stands for that
  // file, in its directory, and the link stays. Stats the old file there,
  // which need not exist but must be a plain file when it does, and locks
  // it, waiting while another run replaces it (an interrupt ends the wait
  // with B_INTERRUPTED). Then makes the new file beside it, exclusive, locked
  // and with no wider bits than the old file has, and clears what killed
  // runs left there.
  Failure Open(const BString& path);
  // Gives the new file what it takes from the old one: its attributes, its
  // access ACL (who else may read and write it), its owner and group where
  // the system allows, and its permission bits.
  Failure TakeOver();
  // Appends the length bytes at bytes to the new file.
  Failure Write(const char* bytes, size_t length);
  // Syncs the new file, makes sure the old file is still the one at the name,
  // and renames the new file over it. Before the rename, an interrupt stops
  // it with B_INTERRUPTED.
  Failure Commit();
  // Once committed, syncs the directory and the volume, so that the rename
  // and the new file last through a power cut; a failure names the
  // directory and the sync.
  Failure Sync();

  // The path of the file replaced, a link followed, which failures name.
  const BString& Path() const { return path_; }

 private:
  // What the new file takes from the old one, from one stat, and which node
  // the old file is: the new file replaces that node, never one put at the
  // name since. The old file stays open, for its attributes.
  struct OldFile {
    BFile node;
    bool exists = false;
    mode_t permissions = 0;
    uid_t owner = 0;
    gid_t group = 0;
    dev_t device = 0;
    ino_t inode = 0;
  };

  // Where the file lies, a link followed: entry is set to it, unless its
  // directory cannot be opened.
  status_t Place(const BString& path, BEntry* entry);
  // Stats the old file; regular is cleared for anything but a plain file.
  status_t StatOldFile(bool* regular);
  // Copies every attribute of the old file to the new one; where one of them
  // fails, failed names it.
  status_t CopyAttributes(BString* failed);
  // Whether the name still leads to the old file (always, without one):
  // B_OK and *still set, or the status of a stat that failed.
  status_t IsStillTheOldFile(bool* still) const;

  BString directory_;  // where the file lies: its directory, its name and its path
  BString leaf_;
  BString path_;
  OldFile old_;
  platform::FileLock oldLock_;  // on the old file's node, while this run replaces it
  RunFiles files_;
  RunFile made_;
};
