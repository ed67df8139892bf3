// What a test needs that not every machine gives it: root, strace, a /boot.
// Without it the test is skipped, and says what it needs; where
// ROSTERHOP_NO_SKIPS=1 (CI, which runs as root with strace) it fails instead,
// so that no test is passed over there unseen. Each NEEDS is a statement at
// the top of a test's body, where a skip ends the test.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

inline bool skipsAreFailures() {
  const char* value = std::getenv("ROSTERHOP_NO_SKIPS");
  return value && std::strcmp(value, "1") == 0;
}

// strace is installed and may trace this process's children (ptrace can be
// barred, in a container say).
inline bool straceRuns() {
  static const bool runs = std::system("strace -f -qq -o /dev/null true >/dev/null 2>&1") == 0;
  return runs;
}

// What a run of the kit's build lacks here, or null: it binds the test's
// root at /boot in a mount namespace of its own.
inline const char* whatKitRunsLack() {
  struct stat boot;
  if (geteuid() != 0) return "root: the kit's build runs in a mount namespace of its own (unshare -m, mount --bind)";
  if (stat("/boot", &boot) != 0 || !S_ISDIR(boot.st_mode)) return "a /boot directory to bind the test's root over";
  return nullptr;
}

// The exit status of a test process skipped whole (CTest's SKIP_RETURN_CODE).
constexpr int kSkippedWhole = 77;

#define NEEDS(have, what)                                              \
  if (have) {                                                          \
  } else if (skipsAreFailures())                                       \
    FAIL() << "needs " << what << ", and ROSTERHOP_NO_SKIPS=1 is set"; \
  else                                                                 \
    GTEST_SKIP() << "needs " << what

#define NEEDS_ROOT(why) NEEDS(geteuid() == 0, "root: " why)
#define NEEDS_STRACE()                                                                              \
  NEEDS(straceRuns(),                                                                               \
        "strace (Debian's strace package), which fails the tool's host calls: none, or it may not " \
        "trace")
#define NEEDS_KIT_RUNS() NEEDS(!whatKitRunsLack(), whatKitRunsLack())
