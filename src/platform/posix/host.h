// Inside the platform layer only: where a BeOS path lies on the host, and
// the one way every host call is made.
#pragma once

#include <cerrno>
#include <string>
#include <type_traits>

#include <Errors.h>
#include "platform/posix/fault.h"

namespace platform {

// The one translation of a host errno into a status, Haiku's for it. A call
// that failed is never a success: errno 0 gives B_ERROR. An errno Haiku has
// no status for gives its negative, as Haiku's host kit does.
status_t statusFromErrno(int err);
// The host errno a status stands for, or 0 when it stands for none.
int errnoFromStatus(status_t status);

// Set by setFaultHook; null in the tool as shipped.
extern FaultHook faultHook;

// The host path of an absolute BeOS path: $ROSTERHOP_ROOT (read anew on
// every call; the host's "/" when unset or empty) followed by the path.
// B_BAD_VALUE for a null or relative path, B_ENTRY_NOT_FOUND for "".
status_t hostPath(const char* beosPath, std::string* host);
// The BeOS path of the host path host, which is read with every link on
// the way followed, as the host's kernel follows them: B_ENTRY_NOT_FOUND
// when it leads outside the root, which a BeOS path cannot reach, and the
// host's status when it cannot be followed.
status_t beosPathOf(const std::string& host, std::string* beosPath);

// Calls call, telling a call that takes a bool (one that can be made
// shorter) whether the fault seam wants it shortened.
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
