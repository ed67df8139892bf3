// Inside the platform layer only: where a BeOS path lies on the host, and
// the single way every host call is made.
#pragma once

#include <Errors.h>
#include <sys/types.h>

#include <cerrno>
#include <string>
#include <type_traits>

#include "platform/posix/fault.h"

namespace platform {

// Haiku's status for a host errno: B_ERROR for 0, since a call that failed is
// never a success; the negative errno where Haiku has none, as its host kit.
status_t statusFromErrno(int err);
// 0 when the status stands for none.
int errnoFromStatus(status_t status);

// Null in the tool as shipped.
extern FaultHook faultHook;
extern AllocationFaultHook allocationFaultHook;

// The BeOS root is the host directory named by ROSTERHOP_ROOT (the host's "/"
// when unset or empty), read and opened once a process. The kernel resolves
// every path within it (openat2 with RESOLVE_IN_ROOT, Linux 5.6 and later),
// so that a link's absolute target is a BeOS path and nothing outside the root
// is reached; with the host's "/" as the root, plain openat serves.

// A BeOS path given to the calls below is absolute: a null or relative one
// gives B_BAD_VALUE (EINVAL where errno is set), and "" B_ENTRY_NOT_FOUND.

status_t hostPath(const char* beosPath, std::string* host);
// 0666 less the bits that CreationMasks mask at the moment.
mode_t newFileMode();
// With O_CLOEXEC, and a new file's mode newFileMode().
int openInRoot(const char* beosPath, int flags);
// An entry's directory, open (O_PATH) for the *at calls, its BeOS path ("/"
// for the root's entries), and the entry's name in it ("." for the root).
struct EntryPlace {
  EntryPlace() = default;
  ~EntryPlace();
  EntryPlace(const EntryPlace&) = delete;
  EntryPlace& operator=(const EntryPlace&) = delete;

  int fd = -1;
  std::string dir;
  std::string name;
  bool exists = false;    // whether anything is at the name, once resolved
  bool followed = false;  // whether the name was reached through a link
};

// The entry as written, its directory opened by path: final '/'s are not part
// of the name, and nothing is looked up but the directory.
status_t placeOf(const char* beosPath, EntryPlace* place);
// One component at a time, as the kernel resolves under RESOLVE_IN_ROOT,
// with at most 40 links (B_LINK_LIMIT); with follow, a final link too. A path
// ending in "." or ".." names the directory it leads to. Nothing at the final
// name is no failure: place->exists says so.
status_t resolveInRoot(const char* beosPath, bool follow, EntryPlace* place);

// Opens the root as every path within it is opened.
status_t probeRoot();
// For tests, which make a root of their own for each case in one process.
void forgetRoot();

// A call that takes a bool (a write) is told whether the seam shortens it.
template <typename Call>
auto invokeHost(Call& call, bool shortened) {
  if constexpr (std::is_invocable_v<Call&, bool>)
    return call(shortened);
  else
    return call();
}

// A call the fault seam fails is not made: -1 with errno set.
template <typename Call>
auto hostCall(HostCall kind, HostTarget target, Call call) -> decltype(invokeHost(call, false)) {
  int fault = faultHook ? faultHook(kind, target) : 0;
  if (fault > 0) {
    errno = fault;
    return -1;
  }
  return invokeHost(call, fault == shortenCall);
}

// For a call that only succeeds or fails.
template <typename Call>
status_t hostStatus(HostCall kind, HostTarget target, Call call) {
  return hostCall(kind, target, call) < 0 ? statusFromErrno(errno) : B_OK;
}

}  // namespace platform
