// What the program needs of the system beyond the Be API: showing a user
// where and why something failed, telling a live run's files from those of
// a run that was killed, making a volume durable, and stopping a run only
// where no file is half written.
#pragma once

#include <SupportDefs.h>
#include <sys/types.h>

#include <string>

class BNode;

namespace platform {

// Whether status means that the system, or the volume, does not support
// what was asked at all (ENOSYS, ENOTSUP, EOPNOTSUPP): a volume that keeps
// no permission bits, attributes or locks.
bool isUnsupported(status_t status);

// The Be API this build was made on, in words, for --version: our own
// layer over POSIX, or Haiku's kits with their revision.
const char* beApi();
// Why this build runs no conversion where it is started, in the tool's
// words; null when it runs one. Haiku's kits take "/boot" as the system's
// own, so that build refuses a root it would not use (ROSTERHOP_ROOT set).
const char* conversionRefusal();

// Where a BeOS path lies on the machine the tool runs on, as the user
// would find it.
std::string hostPathOf(const char* beosPath);
// The system's reason for a failure status, in words.
std::string reasonOf(status_t status);
// The system's reason for a failed call that left errno err, in words: an
// I/O error's where err is 0, the call known to have failed and its errno
// lost.
std::string reasonOfErrno(int err);

// A lock on a file. An exclusive one tells a run still at work on the file
// from one that has ended: the system releases the lock when the process
// ends, however it ends. A shared one keeps a file from being written while
// it is read. The destructor releases either.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock of the file at beosPath (a symbolic link is not
  // followed) without waiting: B_OK, B_BUSY when someone else holds it,
  // B_NOT_SUPPORTED when its file system has no locks, or the status of
  // the failure.
  status_t Take(const char* beosPath);
  // Takes the lock of the node that node has open, through a descriptor of
  // its own (BNode::Dup), so that the lock is on that very node; returns
  // what Take above returns.
  status_t Take(BNode& node);
  // The same, waiting while another holds the lock, silently, until an
  // interrupt comes: B_INTERRUPTED then.
  status_t Wait(BNode& node);
  // Wait's lock, held until the node is closed rather than through a
  // descriptor of this object's: it takes no descriptor of its own.
  status_t WaitWhileOpen(BNode& node);
  // A shared lock of the node, which others reading it may hold too,
  // waiting as Wait does while another holds the exclusive one; held until
  // the node is closed, as WaitWhileOpen's.
  status_t Share(BNode& node);

 private:
  // Takes the lock (LOCK_EX or LOCK_SH) through a descriptor of node's own,
  // waiting or not, and keeps that descriptor.
  status_t TakeOf(BNode& node, int operation, bool wait);
  // Takes it, waiting, through the node's open file, and keeps nothing.
  status_t HoldWhileOpen(BNode& node, int operation);
  // Keeps fd when status is B_OK, and closes it otherwise: returns status.
  status_t Keep(int fd, status_t status);

  int fd_ = -1;
};

// Makes everything written to the volume that holds the open node durable,
// all of it, which no fsync of one file or directory does on every file
// system (on BFS none commits the journal): B_OK or the status of the
// failure. On Haiku sync() reports nothing, so this always returns B_OK.
status_t syncVolume(BNode& node);

// Whether the directory open in node lets no entry out of it, neither
// removed nor renamed away (Linux's append-only flag, FS_APPEND_FL, as
// chattr +a sets it); false where that cannot be asked, and on Haiku.
bool isAppendOnly(BNode& node);

// Copies the POSIX access ACL of from (who besides its owner, group and
// others may read and write it) to to, through descriptors of their own:
// where from has none, to is left with none either, whatever default ACL
// its directory gave it. Without ownGroup, to's owning group is not from's,
// and its entry in the copy gives nothing; the named entries and the mask
// stay. *copied tells whether from had one. B_OK also where the volume keeps
// no ACLs, as on Haiku; otherwise the status of the failure.
status_t copyAccessAcl(BNode& from, BNode& to, bool ownGroup, bool* copied);

// While it lives, the files the program creates get none of the permission
// bits masked, beside what the umask takes: unlike the umask, it limits what
// a directory's default ACL gives a new file, since it limits the mode the
// create passes.
class CreationMask {
 public:
  explicit CreationMask(mode_t masked);
  ~CreationMask();
  CreationMask(const CreationMask&) = delete;
  CreationMask& operator=(const CreationMask&) = delete;

 private:
  mode_t previous_;
};

// What a directory gives a file created in it, beyond the mode the create
// passes: its own group where it is set-group-ID, and its default ACL as the
// file's access ACL (Linux only: Haiku has neither).
class DirectoryDefaults {
 public:
  // Reads them from the open directory, through a descriptor of its own: B_OK
  // (also where its volume keeps no ACLs) or the status of the failure.
  status_t Read(BNode& directory);
  // Whether a file made there gets more than its creator's group and mode:
  // a default ACL, or another group.
  bool Widen() const { return hasAcl_ || group_ != ownGroup_; }
  // Gives file what a file created in the directory with the Be API would get
  // there, in place of what it has: first that group, then the default ACL
  // limited by the create's mode as the kernel limits it, or no ACL, then
  // the bits that follow. B_OK; B_NOT_ALLOWED when that group cannot be
  // given (the user is not in it); or the status of the failure.
  status_t GiveTo(BNode& file) const;

 private:
  std::string acl_;  // the default ACL, as the system keeps it
  bool hasAcl_ = false;
  gid_t group_ = 0;
  gid_t ownGroup_ = 0;
};

// What the root needs where a failure of status may be the system refusing
// the way paths are resolved within it (on Linux, openat2: a kernel before
// 5.6, or a sandbox that bars the call), or null: only after a probe on the
// root itself fails, since the same status comes of other causes (EPERM of
// an immutable file opened for writing). Null on Haiku.
const char* whatTheRootNeeds(status_t status);

// Whether the volume that holds beosPath keeps attributes: B_OK,
// B_NOT_SUPPORTED when it keeps none (FAT, NFS, some FUSE file systems), or
// the status of the failure. On Haiku, listing the attributes of a file on
// a volume without attributes fails with the same status as some real
// failures (B_FILE_ERROR), so only the volume itself can tell them apart.
status_t volumeHoldsAttributes(const char* beosPath);

// Interrupts: SIGINT, SIGTERM, SIGHUP, and SIGPIPE for a standard output
// that has closed. Once caught, a signal only records that it came; the
// program checks the record where no file is half written, and ends there
// as the signal would have ended it.

// Catches the interrupts for the rest of the run; one that was ignored when
// the run started stays ignored.
void catchInterrupts();
// Whether an interrupt has come since they were caught.
bool interrupted();
// Ends the process as the first interrupt that came would end it, with its
// default action restored; returns when none came.
void endIfInterrupted();

}  // namespace platform
