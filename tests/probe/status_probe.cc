// status_probe: for each host errno from 1 to 133, the status that a host
// call failing with it comes to and the system's reason for that status, one
// line each ("errno status reason"), then the reasons for a status that no
// errno comes to and for two that stand for no errno. Built on our layer and on Haiku's kits from this
// one source, so that the two builds' outputs can be compared whole.
#include <Errors.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/system.h"

#ifndef ROSTERHOP_PROBE_KIT
#include "platform/posix/host.h"
#endif

namespace {

status_t statusOf(int err) {
#ifdef ROSTERHOP_PROBE_KIT
  // The kit's errno reads the host's through its own map, as every call in
  // the kit and the program does after a host call has failed; it converts
  // only when the host's has changed, so it is changed through 0.
  *__errno_location() = 0;
  (void)_haiku_build_errno();
  *__errno_location() = err;
  return _haiku_build_errno();
#else
  return platform::statusFromErrno(err);
#endif
}

void print(const char* label, status_t status) {
  std::printf("%s 0x%08x %s\n", label, static_cast<unsigned>(status), platform::reasonOf(status).c_str());
}

}  // namespace

int main() {
  for (int err = 1; err <= 133; ++err) print(std::to_string(err).c_str(), statusOf(err));
  print("B_NOT_SUPPORTED", B_NOT_SUPPORTED);
  print("B_ERROR", B_ERROR);
  print("B_NO_INIT", B_NO_INIT);
  return 0;
}
