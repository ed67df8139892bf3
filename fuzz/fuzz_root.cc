#include "fuzz_root.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "support/files.h"
#include "support/paths.h"

static std::string root;

// A fresh directory in base that holds user extended attributes.
static bool makeRoot(const std::string& base) {
  std::string pattern = base + "/rosterhop-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data())) return false;
  if (setxattr(pattern.c_str(), "user.haiku.probe", "1", 1, 0) != 0) {
    rmdir(pattern.c_str());
    return false;
  }
  root = pattern;
  return true;
}

void setUpFuzzRoot() {
  // Memory first: syncs cost nothing there, so many more inputs run a second.
  if (!makeRoot("/dev/shm") && !makeRoot(temporaryDirectory())) {
    std::fprintf(stderr, "no directory with user extended attributes for the fuzz root\n");
    std::abort();
  }
  setenv("ROSTERHOP_ROOT", root.c_str(), 1);
  makeDirs(hostPath(gimDir()));
  // The readers and writers print progress on every input; the fuzzer's own
  // report goes to standard error.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  std::atexit([] { removeTree(root); });
}

std::string hostPath(const std::string& beosPath) { return root + beosPath; }
