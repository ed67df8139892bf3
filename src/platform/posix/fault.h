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
  ReadLink,     // readlinkat(2)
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

// A BeOS path, a name within an open directory, or a descriptor: a fault can
// then pick an operation ("the sync of the new list") rather than a position
// among calls of its kind, which any added call would shift.
struct HostTarget {
  HostTarget(const char* name) : path(name) {}
  HostTarget(int descriptor) : fd(descriptor) {}
  const char* path = nullptr;
  int fd = -1;
};

// Called before each host call: a positive errno fails it unmade, shortenCall
// has a write write half the bytes (at least one), 0 lets it go ahead.
using FaultHook = int (*)(HostCall call, HostTarget target);
constexpr int shortenCall = -1;

// Null removes it.
void setFaultHook(FaultHook hook);

// Before BString takes size bytes for its storage: true fails it as malloc(3)
// fails. A hook of its own, since a run makes far more allocations than calls.
using AllocationFaultHook = bool (*)(size_t size);

// Null removes it.
void setAllocationFaultHook(AllocationFaultHook hook);

// Lower case: "open", "getxattr", ...
const char* hostCallName(HostCall call);

}  // namespace platform
