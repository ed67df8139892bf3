// The files a run makes for itself beside what it writes, and what killed
// runs left of theirs.
//
// Each run has a tag, ".rosterhop-PID-N" (its process id, and a number that
// no other run of that id holds), and names every file of its own from it,
// in one of two shapes:
//   "." LEAF TAG      the new file that is to replace LEAF, which is its own
//                     lock (".user-2.rosterhop-4242-0" beside "user-2");
//   TAG, TAG "-" NAME the run's lock, and each hidden file that it covers
//                     (".rosterhop-4242-0-11", a new person file of UIN 11).
// A run holds its lock while it works, so that no other run takes its files
// for a killed run's; the system lets go of the lock however the run ends.
// These names are on users' disks, left by killed runs: they never change.
#pragma once

#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <String.h>

#include "platform/system.h"

// One file a run made for itself.
class RunFile {
 public:
  // Makes the file leaf in the open directory dir, whose path is dirPath,
  // open for reading and writing, with no permission bits beyond widest;
  // with lock, its lock taken too. B_OK; B_FILE_EXISTS when something is at
  // the name, or another run took the new file for a leftover first (another
  // name may serve); B_NOT_SUPPORTED when the file system has no locks (the
  // file is made, unlocked); or the status of what failed, nothing being
  // left at the name that is not said on standard error.
  status_t Make(const BDirectory& dir, const BString& dirPath, const char* leaf, mode_t widest = 0666,
                bool lock = false);

  BFile& File() { return file_; }

  // Closes the file and puts it at path in one step, in place of what is
  // there: it is then the run's own no longer. Where that fails it stays
  // where it was.
  status_t Replace(const char* path);
  // Closes the file and moves it to leaf in dir without replacing anything:
  // B_FILE_EXISTS when something is there. Where that fails it stays where
  // it was.
  status_t MoveIn(BDirectory* dir, const char* leaf);
  // Closes and removes the file; one that stays is said on standard error.
  void Remove();

 private:
  BString path_;
  BEntry entry_;
  BFile file_;
  platform::FileLock lock_;
};

// The files of this run in one directory.
class RunFiles {
 public:
  // The run's files in the open directory dir, whose path is dirPath: with
  // replaced, the new file that is to replace that leaf; without, the run's
  // lock and the hidden files it covers.
  RunFiles(BDirectory& dir, const BString& dirPath, const char* replaced = nullptr);

  // Makes the run's first file under a tag that no other run holds (the new
  // file, or the lock), with no permission bits beyond widest, and locks it;
  // then clears what killed runs left in the directory. B_OK, also where the
  // file system has no locks (nothing is then cleared, since a live run's
  // files cannot be told from a dead one's); or the status of what failed.
  status_t Start(RunFile& first, mode_t widest = 0666);
  // Makes the hidden file TAG "-" name, which the run's lock covers: as
  // RunFile::Make says, without a lock of its own.
  status_t Make(RunFile& file, const char* name);

 private:
  // Removes every file of the directory's shape whose run is gone: its lock
  // can be taken, or, for a hidden file, its run's lock file is gone. A file
  // that stays although its run is gone, or whose run cannot be judged, is
  // said on standard error; whatever fails, the run goes on.
  void ClearLeftovers();
  // The length of the tag within a name of this directory's shape: the lock
  // that judges the file is the name's first that many bytes (for the new
  // file of a replaced leaf, the whole name). 0 for any other name.
  size_t LockLength(const char* name) const;

  BDirectory& dir_;
  const BString& dirPath_;
  BString prefix_;  // what every name starts with: "." LEAF, or ""
  BString tag_;     // "" until Start
};
