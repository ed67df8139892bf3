// Test seam: lets a test make a chosen host call fail with a chosen errno,
// for faults the real file system will not produce on demand, and make the
// allocations of string storage fail, which real memory seldom does.
#pragma once

#include <stddef.h>

namespace platform {

// Every kind of host call the layer makes.
enum class HostCall {
  Open,         // openat(2), openat2(2)
  Close,        // close(2)
  Read,         // read(2)
  Write,        // write(2)
  Fsync,        // fsync(2)
  Stat,         // fstat(2), fstatat(2)
  ReadLink,     // readlink(2) of /proc/self/fd
  Rename,       // renameat2(2)
  Link,         // linkat(2)
  Unlink,       // unlinkat(2)
  Mkdir,        // mkdirat(2)
  ReadDir,      // reading the next directory entry
  GetXattr,     // fgetxattr(2)
  ListXattr,    // flistxattr(2)
  SetXattr,     // fsetxattr(2)
  RemoveXattr,  // fremovexattr(2)
  Chmod,        // fchmod(2), fchmodat(2)
  Chown,        // fchownat(2)
  Lock,         // flock(2)
  Syncfs,       // syncfs(2)
  Dup,          // dup(2)
  Ioctl,        // ioctl(2)
};

// What a host call works on: a path (a BeOS path, or a name within an open
// directory), or an open descriptor. A fault can then pick an operation
// ("the sync of the new list") rather than a position among calls of its
// kind, which any added call would shift.
struct HostTarget {
  HostTarget(const char* name) : path(name) {}
  HostTarget(int descriptor) : fd(descriptor) {}
  const char* path = nullptr;
  int fd = -1;
};

// Called before each host call: a positive result is the errno with which
// that call fails instead of being made, shortenCall makes a write write
// fewer bytes than asked (half of them, at least one), and 0 lets the call
// go ahead.
using FaultHook = int (*)(HostCall call, HostTarget target);
constexpr int shortenCall = -1;

// Installs hook (null removes it).
void setFaultHook(FaultHook hook);

// Called before BString takes a block of size bytes for its storage: true
// makes that allocation fail, as malloc(3) does when memory runs out. A hook
// of its own, since a run makes far more allocations than host calls.
using AllocationFaultHook = bool (*)(size_t size);

// Installs hook (null removes it).
void setAllocationFaultHook(AllocationFaultHook hook);

// The name of a host call kind, lower case ("open", "getxattr", ...).
const char* hostCallName(HostCall call);

}  // namespace platform
