/*
 * Holds the two process-wide hooks through which a test injects failures, and names host calls.
 * The hostCall template in host.h asks faultHook before each call it makes, and BString::resize
 * asks allocationFaultHook before its realloc. Both start null, which lets calls and allocations
 * go ahead.
 */
#include "platform/posix/fault.h"

#include "platform/posix/host.h"

namespace platform {

FaultHook faultHook = nullptr;

void setFaultHook(FaultHook hook) { faultHook = hook; }

AllocationFaultHook allocationFaultHook = nullptr;

void setAllocationFaultHook(AllocationFaultHook hook) { allocationFaultHook = hook; }

const char* hostCallName(HostCall call) {
  // With no default case, a compiler that checks enum switches can point out a HostCall added
  // without a name. The return after the switch serves values outside the enum.
  switch (call) {
    case HostCall::Open:
      return "open";
    case HostCall::Close:
      return "close";
    case HostCall::Read:
      return "read";
    case HostCall::Write:
      return "write";
    case HostCall::Fsync:
      return "fsync";
    case HostCall::Stat:
      return "stat";
    case HostCall::ReadLink:
      return "readlink";
    case HostCall::Rename:
      return "rename";
    case HostCall::Link:
      return "link";
    case HostCall::Unlink:
      return "unlink";
    case HostCall::Mkdir:
      return "mkdir";
    case HostCall::ReadDir:
      return "readdir";
    case HostCall::GetXattr:
      return "getxattr";
    case HostCall::ListXattr:
      return "listxattr";
    case HostCall::SetXattr:
      return "setxattr";
    case HostCall::RemoveXattr:
      return "removexattr";
    case HostCall::Chmod:
      return "chmod";
    case HostCall::Chown:
      return "chown";
    case HostCall::Lock:
      return "flock";
    case HostCall::Syncfs:
      return "syncfs";
    case HostCall::Dup:
      return "dup";
    case HostCall::Ioctl:
      return "ioctl";
  }
  return "unknown";
}

}  // namespace platform
