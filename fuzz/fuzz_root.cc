#include "fuzz_root.h"

#include <ftw.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "contacts/contacts.h"
#include "support/paths.h"

static std::string root;

static int removeOne(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void removeTree(const std::string& hostDir) { nftw(hostDir.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS); }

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
  const char* tmp = std::getenv("TMPDIR");
  if (!makeRoot("/dev/shm") && !makeRoot(tmp && *tmp ? tmp : "/tmp")) {
    std::fprintf(stderr, "no directory with user extended attributes for the fuzz root\n");
    std::abort();
  }
  setenv("ROSTERHOP_ROOT", root.c_str(), 1);
  // The Gim-ICQ directory and each of its parents.
  const std::string dir = gimDir();
  for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    mkdir(hostPath(dir.substr(0, slash)).c_str(), 0700);
    if (slash == std::string::npos) break;
  }
  // The readers and writers print progress on every input; the fuzzer's own
  // report goes to standard error.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  std::atexit([] { removeTree(root); });
}

std::string hostPath(const std::string& beosPath) { return root + beosPath; }

std::vector<Record> tableRecords() {
  std::vector<Record> records;
  for (size_t i = 0; !isEndRecord(i); ++i)
    records.push_back({list[i].uin, std::string(list[i].name.String(), list[i].name.Length()), list[i].notify});
  return records;
}
