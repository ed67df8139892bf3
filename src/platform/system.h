// What the program needs of the system beyond the Be API: telling a user
// where and why something failed, telling a live run's files from a dead
// one's, making a volume durable, and stopping a run only where no file is
// half written.
#pragma once

#include <SupportDefs.h>

#include <string>

class BNode;

namespace platform {

// Whether status says that the system, or the volume, does not do what was
// asked at all (ENOSYS, ENOTSUP, EOPNOTSUPP): a volume that keeps no
// permission bits, attributes or locks.
bool isUnsupported(status_t status);

// Where a BeOS path lies on the machine the tool runs on, as the user
// would look for it.
std::string hostPathOf(const char* beosPath);
// The system's reason for a failure status, in words.
std::string reasonOf(status_t status);

// An exclusive lock on a file, which tells a run still at work on the file
// from one that is gone: the system lets go of it when the process ends,
// however it ends. Released when the object goes.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock of the file at beosPath (a link is not followed)
  // without waiting: B_OK, B_BUSY when someone else holds it,
  // B_NOT_SUPPORTED when its file system has no locks, or the status of
  // what failed.
  status_t Take(const char* beosPath);
  // Takes the lock of the node that node has open, through a descriptor of
  // its own (BNode::Dup), so that the lock is on that very node; answers as
  // Take above.
  status_t Take(BNode& node);
  // The same, waiting while another holds the lock, silently, until an
  // interrupt comes: B_INTERRUPTED then.
  status_t Wait(BNode& node);

 private:
  // Takes the lock through fd, which it then keeps, waiting or not; closes
  // fd unless B_OK.
  status_t TakeThrough(int fd, bool wait);

  int fd_ = -1;
};

// Makes everything written to the volume that holds the open node durable,
// all of it, as no sync of one file or directory does on every file system
// (on BFS none commits the journal): B_OK or the status of what failed. On
// Haiku the sync reports nothing, and B_OK is all it gives.
status_t syncVolume(BNode& node);

// Gives to the POSIX access ACL of from (who besides its owner, group and
// others may read and write it), through descriptors of their own: where from
// has none, to is left with none either, whatever default ACL its directory
// gave it. B_OK also where the volume keeps no ACLs, as on Haiku; otherwise
// the status of what failed.
status_t copyAccessAcl(BNode& from, BNode& to);

// Whether the volume that holds beosPath keeps attributes: B_OK,
// B_NOT_SUPPORTED when it keeps none (FAT, NFS, some FUSE file systems), or
// the status of what failed. The Be API's listing answers a volume without
// attributes as it answers some failures (B_FILE_ERROR on Haiku), so only
// the volume can tell them apart.
status_t volumeHoldsAttributes(const char* beosPath);

// Interrupts: SIGINT, SIGTERM, SIGHUP, and SIGPIPE for a standard output
// that has closed. Once caught, each only marks that it came; the program
// looks at the mark where no file is half written and ends there as the
// signal would have ended it.

// Catches the interrupts for the rest of the run; one that was ignored when
// the run started stays ignored.
void catchInterrupts();
// Whether an interrupt has come since they were caught.
bool interrupted();
// Counts as though signal had come, unless it is not caught: a standard
// output that cannot be flushed any more has closed, as SIGPIPE tells.
void interruptAs(int signal);
// Ends the process as the first interrupt that came ends one, its default
// action restored; returns when none came.
void endIfInterrupted();

}  // namespace platform
