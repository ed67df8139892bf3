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

// One file a run makes for itself. Until it is moved into place it is the
// run's own, and it is removed again when the object goes.
class RunFile {
 public:
  RunFile() = default;
  ~RunFile();
  RunFile(const RunFile&) = delete;
  RunFile& operator=(const RunFile&) = delete;

  // Creates the file leaf in the open directory dir, whose path is dirPath,
  // open for reading and writing, with none of the permission bits in
  // maskedBits, not even for a moment (they are masked as a umask masks
  // them). B_OK; B_FILE_EXISTS when anything is at the name; or the status of
  // what failed, nothing made.
  status_t Make(const BDirectory& dir, const BString& dirPath, const char* leaf, mode_t maskedBits = 0);
  // Locks the file made, through a descriptor of its own. B_OK;
  // B_NOT_SUPPORTED when the file system has no locks (the file stays,
  // unlocked); B_FILE_EXISTS when another run took the file for a leftover
  // and removed it first (it is then no longer this run's, and another name
  // may serve); or the status of what failed.
  status_t Lock();

  BFile& File() { return file_; }

  // Closes the file and renames it to leaf in its own directory in one step,
  // in place of what is there; once done, the file is no longer the run's
  // own. Where that fails it stays where it was.
  status_t Replace(const char* leaf);
  // Closes the file and moves it to leaf in dir without replacing anything:
  // B_FILE_EXISTS when something is there. Once done, the file is no longer
  // the run's own; where that fails it stays where it was.
  status_t MoveIn(BDirectory* dir, const char* leaf);
  // Closes the file and keeps it where it was made: it is whole, and no
  // longer the run's own.
  void Keep();
  // Closes the file and removes it; a removal that fails is said on
  // standard error.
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
  // Opens the directory at dirPath for the run's lock and the hidden files it
  // covers, and reads what the directory gives a new file, once. Returns the
  // directory's InitCheck(), or the status of that read.
  status_t Open(const BString& dirPath);
  // Opens the directory of the entry replaced, whose path is dirPath, for
  // the new file that is to replace it, and reads what it gives a new file.
  // B_OK or the status of the open or the read.
  status_t Open(const BEntry& replaced, const BString& dirPath);
  // The hidden files are to be moved into destination: from now on each is
  // given what a file made there would get. Reads that once; B_OK or the
  // status of the read.
  status_t SetDestination(BDirectory& destination);
  // The node of the file to be replaced: a leftover that is another name of
  // it is a new file that was renamed over it (a power cut kept both names),
  // and it is removed whatever its lock says, which is this run's own.
  void SetReplacedNode(dev_t device, ino_t inode);

  BDirectory& Directory() { return dir_; }
  const BDirectory& Directory() const { return dir_; }

  // Makes the run's first file under a tag that no other run holds (the new
  // file, or the lock), with none of the bits in maskedBits, and locks it; then
  // clears what killed runs left in the directory. Where the directory gives
  // its files a default ACL or another group, the file is made with nothing
  // for group and other, and then, unless the caller masks bits to give them
  // itself, given what the directory gives. B_OK, also where the file system
  // has no locks (nothing is then cleared, since a live run's files cannot be
  // told from a dead one's); or the status of what failed.
  status_t Start(RunFile& first, mode_t maskedBits = 0);
  // Makes the hidden file TAG "-" name, which the run's lock covers: as
  // RunFile::Make says, without a lock of its own, and as a file made in the
  // destination would be. Where either directory gives a default ACL or
  // another group, it is made with nothing for group and other and then
  // given the destination's: B_NOT_ALLOWED when its group cannot be given.
  status_t Make(RunFile& file, const char* name);

 private:
  // Removes every file of the directory's shape whose run is gone: its lock
  // can be taken, or, for a hidden file, its run's lock file is gone. A file
  // that stays although its run is gone, or whose run cannot be judged, is
  // said on standard error; whatever fails, the run goes on.
  void ClearLeftovers();
  // Removes the file name of the directory if it is a leftover whose run is
  // gone.
  void ClearIfLeftover(const char* name);
  // Once the directory's open gave opened, reads what it gives a new file:
  // opened, or the status of the read.
  status_t ReadDefaults(status_t opened);
  // The length of the tag within a name of this directory's shape: the lock
  // that judges the file is the name's first that many bytes (for the new
  // file of a replaced leaf, the whole name). 0 for any other name.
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
