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

// ENOSYS, ENOTSUP or EOPNOTSUPP: a volume that keeps no permission bits,
// attributes or locks.
bool isUnsupported(status_t status);

// The Be API this build was made on, for --version.
const char* beApi();
// Why this build runs no conversion here, or null. Haiku's kits take "/boot"
// as the system's own, so that build refuses ROSTERHOP_ROOT, which it would
// not use.
const char* conversionRefusal();

// Where a BeOS path lies on the machine the tool runs on.
std::string hostPathOf(const char* beosPath);
std::string reasonOf(status_t status);
// An I/O error's reason where err is 0: the call failed and its errno is lost.
std::string reasonOfErrno(int err);

// An exclusive lock tells a run still at work on a file from one that has
// ended, since the system releases it however the process ends; a shared one
// keeps a file from being written while it is read.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Without waiting or following a link: B_BUSY when someone else holds it,
  // B_NOT_SUPPORTED when its file system has no locks.
  status_t Take(const char* beosPath);
  // The same, through a descriptor of its own (BNode::Dup), so that the lock
  // is on that very node.
  status_t Take(BNode& node);
  // Waits while another holds it, until an interrupt: B_INTERRUPTED then.
  status_t Wait(BNode& node);
  // Wait's lock, held until the node is closed: it takes no descriptor of
  // its own.
  status_t WaitWhileOpen(BNode& node);
  // Shared, waiting as Wait does while another holds the exclusive one;
  // held until the node is closed.
  status_t Share(BNode& node);

 private:
  // operation is LOCK_EX or LOCK_SH; the descriptor is kept only on B_OK.
  status_t TakeOf(BNode& node, int operation, bool wait);
  // Takes it, waiting, through the node's open file, and keeps nothing.
  status_t HoldWhileOpen(BNode& node, int operation);
  // Keeps fd when status is B_OK, and closes it otherwise: returns status.
  status_t Keep(int fd, status_t status);

  int fd_ = -1;
};

// Makes all that was written to the node's volume durable, which no fsync of
// one file does on every file system (on BFS none commits the journal). On
// Haiku sync() reports nothing, so this always returns B_OK.
status_t syncVolume(BNode& node);

// Whether the directory lets no entry be removed or renamed away (FS_APPEND_FL,
// as chattr +a sets it); false where that cannot be asked, and on Haiku.
bool isAppendOnly(BNode& node);

// Copies from's POSIX access ACL to to, or its absence, whatever default ACL
// to's directory gave it. Without ownGroup, to's group is not from's, and the
// group entry gives nothing. *copied tells whether from had one. B_OK also
// where the volume keeps no ACLs, as on Haiku.
status_t copyAccessAcl(BNode& from, BNode& to, bool ownGroup, bool* copied);

// While it lives, files created get none of the bits masked. Unlike the
// umask it limits what a default ACL gives: it limits the mode the create
// passes.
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
  // B_OK also where the volume keeps no ACLs.
  status_t Read(BNode& directory);
  // Whether a file made there gets more than its creator's group and mode.
  bool Widen() const { return hasAcl_ || group_ != ownGroup_; }
  // In place of what file has: the group, then the default ACL limited by the
  // create's mode as the kernel limits it, then the bits that follow.
  // B_NOT_ALLOWED when the user is not in that group.
  status_t GiveTo(BNode& file) const;

 private:
  std::string acl_;  // the default ACL, as the system keeps it
  bool hasAcl_ = false;
  gid_t group_ = 0;
  gid_t ownGroup_ = 0;
};

// Where status may be the system refusing openat2 (a kernel before 5.6, a
// sandbox), what the root needs; null unless a probe of the root fails too,
// since the same status has other causes (EPERM of an immutable file).
const char* whatTheRootNeeds(status_t status);

// B_NOT_SUPPORTED for a volume that keeps none (FAT, NFS, some FUSE). On
// Haiku a listing of attributes there fails as some real failures do
// (B_FILE_ERROR): only the volume can tell them apart.
status_t volumeHoldsAttributes(const char* beosPath);

// Interrupts (SIGINT, SIGTERM, SIGHUP, SIGPIPE) are only recorded once
// caught; the program checks where no file is half written, and ends there
// as the signal would have.

// One that was ignored when the run started stays ignored.
void catchInterrupts();
bool interrupted();
// With the first interrupt's default action restored; returns when none came.
void endIfInterrupted();

}  // namespace platform
