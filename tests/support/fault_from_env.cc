// Arms the fault seam of the test build from ROSTERHOP_FAULT before main runs:
//   ROSTERHOP_FAULT=CALL:N:ERRNO[:from]
// makes the Nth host call of kind CALL ("write", "fsync", ... or "any" for
// every kind) fail with ERRNO; with ":from", that call and every later one
// of the kind fail. When ROSTERHOP_FAULT_LOG names a file, a line
// "fired CALL" is appended to it for every call that was made to fail.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Fault.h"

namespace {

std::string wantedCall;
long wantedNumber = 0;
int wantedErrno = 0;
bool fromThenOn = false;
long seen = 0;

void logFired(platform::HostCall call) {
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

int decide(platform::HostCall call) {
  if (wantedCall != "any" && wantedCall != platform::hostCallName(call)) return 0;
  ++seen;
  if (seen == wantedNumber || (fromThenOn && seen > wantedNumber)) {
    logFired(call);
    return wantedErrno;
  }
  return 0;
}

struct ArmFromEnvironment {
  ArmFromEnvironment() {
    const char* spec = std::getenv("ROSTERHOP_FAULT");
    if (!spec || !*spec) return;
    char call[32] = {0};
    char mode[8] = {0};
    int fields = std::sscanf(spec, "%31[a-z]:%ld:%d:%7s", call, &wantedNumber, &wantedErrno, mode);
    if (fields < 3) return;
    wantedCall = call;
    fromThenOn = std::strcmp(mode, "from") == 0;
    platform::setFaultHook(decide);
  }
} armFromEnvironment;

}  // namespace
