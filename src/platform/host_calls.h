// Inside the platform layer only: the host calls that the parts shared by
// every build make. Our layer resolves a BeOS path within its root and
// makes each call through the test seam; on Haiku's kits a BeOS path is a
// host path and each call is the system call itself.
#pragma once

#include <SupportDefs.h>
#include <sys/stat.h>

class BNode;

namespace platform::host {

// Each as its system call: -1 with errno set when it fails. open(2) takes an
// absolute BeOS path; syncfs(2) is sync(2) where the host has no syncfs.
int open(const char* beosPath, int flags);
int flock(int fd, int operation);
int fstat(int fd, struct stat* st);
int syncfs(int fd);
void close(int fd);
// The host's own extended attributes ("system.posix_acl_access"): ENOTSUP
// where it keeps none.
ssize_t fgetxattr(int fd, const char* name, void* value, size_t size);
int fsetxattr(int fd, const char* name, const void* value, size_t size);
int fremovexattr(int fd, const char* name);

int fchown(int fd, uid_t owner, gid_t group);
int fchmod(int fd, mode_t mode);

// The mode the Be API's create passes outside any CreationMask, and the umask
// the kernel applies to it where the directory has no default ACL.
mode_t createMode();
mode_t umask();
gid_t groupOfNewFile(const struct stat& directory);
// Whether the directory open on fd has FS_APPEND_FL set; false where that
// cannot be asked.
bool isAppendOnly(int fd);

// BNode::Dup, for the caller to close.
int dup(BNode& node);
// A descriptor of the node's open file while the node stays open, handed
// back with giveBack: the node's own on our layer, a Dup on Haiku's kits,
// which lend theirs to no one. -1 with errno set when there is none.
int borrow(BNode& node);
void giveBack(int fd);

// The status of errno err, never B_OK.
status_t statusOf(int err);

}  // namespace platform::host
