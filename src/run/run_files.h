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
#include <sys/types.h>

#include "platform/system.h"

// One file a run makes for itself: until moved into place it is removed with
// the object.
class RunFile {
 public:
  RunFile() = default;
  ~RunFile();
  RunFile(const RunFile&) = delete;
  RunFile& operator=(const RunFile&) = delete;

  // Creates leaf in dir (at dirPath) exclusively, read-write, with none of the
  // bits in maskedBits, masked as a umask masks them: not even for a moment.
  status_t Make(const BDirectory& dir, const BString& dirPath, const char* leaf, mode_t maskedBits = 0);
  // Through a descriptor of its own. B_NOT_SUPPORTED where the file system has
  // no locks (the file stays, unlocked); B_FILE_EXISTS when another run took
  // it for a leftover and removed it first, so another name may serve.
  status_t Lock();

  BFile& File() { return file_; }

  // Each closes the file. Moved or kept, it is no longer the run's own; a move
  // that fails leaves it where it was.
  // Renames it to leaf in its directory, over what is there, in one step.
  status_t Replace(const char* leaf);
  // Replaces nothing: B_FILE_EXISTS when something is at leaf.
  status_t MoveIn(BDirectory* dir, const char* leaf);
  void Keep();
  // A removal that fails is said on standard error.
  void Remove();

 private:
  BString path_;
  BEntry entry_;  // borrows its directory's descriptor: the RunFiles outlive it
  BFile file_;
  platform::FileLock lock_;
  bool ours_ = false;  // whether the entry names a file this run made and still owns
};

// The files of this run in one directory.
class RunFiles {
 public:
  // For the run's lock and the hidden files it covers; reads what the
  // directory gives a new file, once.
  status_t Open(const BString& dirPath);
  // The directory of the entry replaced, for the new file that replaces it.
  status_t Open(const BEntry& replaced, const BString& dirPath);
  // The hidden files are to be moved into destination: from now on each is
  // given what a file made there would get.
  status_t SetDestination(BDirectory& destination);
  // The node of the file to be replaced: a leftover that is another name of
  // it is a new file that was renamed over it (a power cut kept both names),
  // and it is removed whatever its lock says, which is this run's own.
  void SetReplacedNode(dev_t device, ino_t inode);

  BDirectory& Directory() { return dir_; }
  const BDirectory& Directory() const { return dir_; }

  // Makes and locks the run's first file (the new file, or the lock) under a
  // tag no other run holds, then clears what killed runs left. Where the
  // directory gives a default ACL or another group, the file is made with
  // nothing for group and other, then given that unless the caller masks bits.
  // B_OK also without locks, though nothing is cleared: a live run's files
  // cannot then be told from a dead one's.
  status_t Start(RunFile& first, mode_t maskedBits = 0);
  // Makes the hidden file TAG "-" name, covered by the run's lock, as a file
  // made in the destination would be: B_NOT_ALLOWED when its group cannot be
  // given.
  status_t Make(RunFile& file, const char* name);

 private:
  // Removes each file of the directory's shape whose run is gone: its lock can
  // be taken, or, for a hidden file, its run's lock file is gone. What cannot
  // be removed or judged is said on standard error, and the run goes on.
  void ClearLeftovers();
  void ClearIfLeftover(const char* name);
  // opened is the directory's open, passed on where it failed.
  status_t ReadDefaults(status_t opened);
  // The lock that judges a file of this directory's shape is the first this
  // many bytes of its name (the whole name of a replaced leaf's new file); 0
  // for any other name.
  size_t LockLength(const char* name) const;

  BDirectory dir_;
  platform::DirectoryDefaults defaults_;     // what dir_ gives a new file
  platform::DirectoryDefaults destination_;  // and where its hidden files go, dir_ unless set
  BString dirPath_;
  BString prefix_;  // what every name starts with: "." LEAF, or ""
  BString tag_;     // "" until Start
  bool replacedKnown_ = false;
  dev_t replacedDevice_ = 0;
  ino_t replacedInode_ = 0;
};
