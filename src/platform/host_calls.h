// Inside the platform layer only: the host calls that the parts shared by
// every build make. Our layer resolves a BeOS path within its root and
// makes each call through the test seam; on Haiku's kits a BeOS path is a
// host path and each call is the system call itself.
#pragma once

#include <SupportDefs.h>
#include <sys/stat.h>

class BNode;

namespace platform::host {

// open(2) of an absolute BeOS path, flock(2), fstat(2), syncfs(2) where the
// host has it, and close(2): -1 with errno set when the call fails.
int open(const char* beosPath, int flags);
int flock(int fd, int operation);
int fstat(int fd, struct stat* st);
int syncfs(int fd);
void close(int fd);
// fgetxattr(2), fsetxattr(2) and fremovexattr(2) of the host's own extended
// attributes ("system.posix_acl_access"): -1 with errno set when the call
// fails, ENOTSUP where the host keeps none.
ssize_t fgetxattr(int fd, const char* name, void* value, size_t size);
int fsetxattr(int fd, const char* name, const void* value, size_t size);
int fremovexattr(int fd, const char* name);

// fchown(2) and fchmod(2): -1 with errno set when the call fails.
int fchown(int fd, uid_t owner, gid_t group);
int fchmod(int fd, mode_t mode);

// The mode that the Be API's create passes for a new file, outside any
// CreationMask; and the process's umask, which the kernel applies to it
// where the directory has no default ACL.
mode_t createMode();
mode_t umask();
// The group that a file created in the directory statted gets.
gid_t groupOfNewFile(const struct stat& directory);

// A new descriptor of the node that node has open (BNode::Dup), for the
// caller to close; -1 with errno set when there is none.
int dup(BNode& node);
// A descriptor of the node's open file while the node stays open, handed
// back with giveBack: the node's own on our layer, a Dup on Haiku's kits,
// which lend theirs to no one. -1 with errno set when there is none.
int borrow(BNode& node);
void giveBack(int fd);

// The status of a failure with errno err (never B_OK).
status_t statusOf(int err);

}  // namespace platform::host
