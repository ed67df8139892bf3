// Arms the fault seam of the test build from ROSTERHOP_FAULT before main runs:
//   ROSTERHOP_FAULT=CALL:N[:ERRNO][:from]
// makes the Nth host call of kind CALL ("write", "fsync", ... or "any" for
// every kind) fail with ERRNO; without ERRNO each kind fails with an errno it
// really gives (ENOSPC for a write, EIO for a read, ...). With ":from", that
// call and every later one of the kind fail. When ROSTERHOP_FAULT_LOG names a
// file, a line "fired CALL" is appended to it for every call made to fail.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/posix/fault.h"

namespace {

using platform::HostCall;

std::string wantedCall;
long wantedNumber = 0;
int wantedErrno = 0;
bool fromThenOn = false;
long seen = 0;

int usualErrno(HostCall call) {
  switch (call) {
    case HostCall::Write:
    case HostCall::SetXattr: return ENOSPC;
    case HostCall::Open: return EMFILE;
    case HostCall::Mkdir:
    case HostCall::Rename:
    case HostCall::Unlink: return EACCES;
    case HostCall::Chmod:
    case HostCall::Chown: return EPERM;
    default: return EIO;
  }
}

void logFired(HostCall call) {
  const char* log = std::getenv("ROSTERHOP_FAULT_LOG");
  if (!log || !*log) return;
  // Raw calls, so the log itself never passes through the seam.
  int fd = open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  std::string line = std::string("fired ") + platform::hostCallName(call) + "\n";
  ssize_t ignored = write(fd, line.data(), line.size());
  (void)ignored;
  close(fd);
}

int decide(HostCall call) {
  if (wantedCall != "any" && wantedCall != platform::hostCallName(call)) return 0;
  ++seen;
  if (seen == wantedNumber || (fromThenOn && seen > wantedNumber)) {
    logFired(call);
    return wantedErrno ? wantedErrno : usualErrno(call);
  }
  return 0;
}

struct ArmFromEnvironment {
  ArmFromEnvironment() {
    const char* setting = std::getenv("ROSTERHOP_FAULT");
    if (!setting || !*setting) return;
    char call[32] = {0};
    char rest[32] = {0};
    int fields = std::sscanf(setting, "%31[a-z]:%ld:%31s", call, &wantedNumber, rest);
    if (fields < 2) return;
    // What follows N: an errno, "from", or an errno and ":from".
    char* mode = rest;
    if (*rest >= '0' && *rest <= '9') {
      wantedErrno = static_cast<int>(std::strtol(rest, &mode, 10));
      if (*mode == ':') ++mode;
    }
    fromThenOn = std::strcmp(mode, "from") == 0;
    wantedCall = call;
    platform::setFaultHook(decide);
  }
} armFromEnvironment;

}  // namespace
