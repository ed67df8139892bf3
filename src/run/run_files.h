// A file a run makes for itself beside what it writes (a new list, the lock
// of its hidden person files): made only where nothing is yet, and locked
// until the run has done with it, so that no other run takes it for the
// leftover of a killed run.
#pragma once

#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <String.h>

#include "platform/system.h"

class RunFile {
 public:
  // Makes the file leaf in the open directory dir, whose path is dirPath,
  // open for reading and writing, and takes its lock: B_OK; B_FILE_EXISTS
  // when something is at the name, or another run took the new file for a
  // leftover first (another name may serve); or the status of what failed,
  // nothing being left at the name that is not said on standard error.
  status_t Make(const BDirectory& dir, const BString& dirPath, const char* leaf);

  BFile& File() { return file_; }
  const BString& Path() const { return path_; }

  // Closes the file and puts it at path, in one step in place of what is
  // there: it is then the run's own no longer. Where that fails it stays
  // where it was.
  status_t Replace(const char* path);
  // Closes and removes the file; one that stays is said on standard error.
  void Remove();

 private:
  BString path_;
  BEntry entry_;
  BFile file_;
  platform::FileLock lock_;
};
