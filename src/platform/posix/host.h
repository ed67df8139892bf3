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

// The one translation of a host errno into a status: Haiku's status for it.
// A call that failed is never a success: errno 0 gives B_ERROR. An errno
// that Haiku has no status for gives its negative, as Haiku's host kit does.
status_t statusFromErrno(int err);
// The host errno that a status stands for, or 0 when there is none.
int errnoFromStatus(status_t status);

// Set by setFaultHook; null in the tool as shipped.
extern FaultHook faultHook;
// Set by setAllocationFaultHook; null in the tool as shipped.
extern AllocationFaultHook allocationFaultHook;

// The BeOS root is the host directory named by ROSTERHOP_ROOT, read once
// for the process (the host's "/" when unset or empty) and opened once.
// Every path is resolved within it by the kernel (openat2 with
// RESOLVE_IN_ROOT, Linux 5.6 and later): a link's absolute target is a BeOS
// path, ".." goes no higher than the root, and nothing outside it is
// reached. With the host's "/" as the root, plain openat serves.

// A BeOS path given to the calls below is absolute: a null or relative one
// gives B_BAD_VALUE (EINVAL where errno is set), and "" B_ENTRY_NOT_FOUND
// (ENOENT).

// The host path of a BeOS path, as a user would find it: the root's host
// path followed by the path.
status_t hostPath(const char* beosPath, std::string* host);
// The mode passed to the create of a new file: 0666 less the bits that a
// CreationMask masks at the moment.
mode_t newFileMode();
// Opens the BeOS path with these open(2) flags (and O_CLOEXEC), a new file
// with newFileMode() less the umask: the descriptor, or -1 with errno set.
int openInRoot(const char* beosPath, int flags);
// Where an entry lies: its directory, open (O_PATH) for the *at calls, that
// directory's BeOS path ("/" for the root's entries), and the entry's name
// in it ("." for the root itself).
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

// Places the entry at beosPath as written, its directory opened by path:
// final '/'s are not part of the name, and nothing is looked up but the
// directory. B_OK or the status of the failed open.
status_t placeOf(const char* beosPath, EntryPlace* place);
// Resolves beosPath within the root one component at a time, as the kernel
// resolves one under RESOLVE_IN_ROOT: each name statted in its open
// directory without following it, a link's target read there and taken in
// its place (an absolute one from the root), ".." going no higher than the
// root, and at most 40 links in all (B_LINK_LIMIT). With follow, a final link
// is followed too. A path that ends in "." or ".." names the directory it
// leads to. Nothing at the final name is no failure: place->exists says so.
status_t resolveInRoot(const char* beosPath, bool follow, EntryPlace* place);

// Opens the root itself as every path within it is opened: B_OK, or the
// status of the failure; B_OK at once with the host's "/" as the root.
status_t probeRoot();
// Forgets the root, so that the next call reads ROSTERHOP_ROOT again: for
// tests, which make a root of their own for each case in one process.
void forgetRoot();

// Runs call(). A call that takes a bool (a write, which can be made shorter)
// is told whether the fault seam asked for a short write.
template <typename Call>
auto invokeHost(Call& call, bool shortened) {
  if constexpr (std::is_invocable_v<Call&, bool>)
    return call(shortened);
  else
    return call();
}

// Makes one host call of kind on target unless the fault seam fails it
// first, in which case the call is not made and the result is -1 with errno
// set.
template <typename Call>
auto hostCall(HostCall kind, HostTarget target, Call call) -> decltype(invokeHost(call, false)) {
  int fault = faultHook ? faultHook(kind, target) : 0;
  if (fault > 0) {
    errno = fault;
    return -1;
  }
  return invokeHost(call, fault == shortenCall);
}

// The same for a call that only succeeds or fails: B_OK or its status.
template <typename Call>
status_t hostStatus(HostCall kind, HostTarget target, Call call) {
  return hostCall(kind, target, call) < 0 ? statusFromErrno(errno) : B_OK;
}

}  // namespace platform
