#include "support/kit_child.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "support/needs.h"

static const char* kitBinary() {
  const char* binary = std::getenv("ROSTERHOP_KIT_BINARY");
  return binary && *binary ? binary : nullptr;
}

bool onKitBuild() { return kitBinary() != nullptr; }

// Every test of a run for the kit build runs that build. Without what it
// needs, the run ends before its tests with CTest's skip status, or fails
// where ROSTERHOP_NO_SKIPS=1: an environment's skip or failure would still
// have each test reported as passed or skipped.
class KitRunsNeeds : public testing::Environment {
  void SetUp() override {
    const char* lack = onKitBuild() ? whatKitRunsLack() : nullptr;
    if (!lack) return;
    const bool fail = skipsAreFailures();
    std::printf("needs %s: %s\n", lack, fail ? "ROSTERHOP_NO_SKIPS=1 is set, so this fails" : "skipped");
    std::fflush(stdout);
    std::_Exit(fail ? 1 : kSkippedWhole);
  }
};
testing::Environment* const kitRunsNeeds = testing::AddGlobalTestEnvironment(new KitRunsNeeds);

ToolBuild::ToolBuild(const char* ours) : ToolBuild(ours, false) {
  if (!onKitBuild()) return;
  if (std::strcmp(ours, ROSTERHOP_BINARY) != 0) {
    ADD_FAILURE() << "the kit build has no fault seam: this test cannot run on it";
    return;
  }
  *this = kit(kitBinary());
}

std::string beApiOf(const ToolBuild& build) {
  return build.rootAtBoot ? "Haiku's kits, revision " ROSTERHOP_KIT_REVISION : "our own layer over POSIX";
}

// The host path of a program in this process's PATH; the name itself when
// none is found, so that the exec fails and says so.
static std::string hostProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
  return name;
}

std::vector<std::string> buildCommand(const std::vector<std::string>& args, const ToolBuild& build,
                                      const std::vector<std::string>& under) {
  std::vector<std::string> argv;
  if (build.rootAtBoot)
    argv = {hostProgram("unshare"),
            "-m",
            "/bin/sh",
            "-c",
            "\"$0\" --rbind \"$ROSTERHOP_ROOT/boot\" /boot && unset ROSTERHOP_ROOT && exec \"$@\"",
            hostProgram("mount")};
  if (!under.empty()) argv.push_back(hostProgram(under[0]));
  argv.insert(argv.end(), under.begin() + (under.empty() ? 0 : 1), under.end());
  argv.push_back(build.binary);
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

BootBinding::BootBinding(const std::string& root, const ToolBuild& build) : root_(root), bind_(build.rootAtBoot) {
  if (bind_) made_ = mkdir((root_ + "/boot").c_str(), 0755) == 0;
}

BootBinding::~BootBinding() {
  if (made_) rmdir((root_ + "/boot").c_str());
}

std::string BootBinding::outside(const std::string& err) const {
  if (!bind_) return err;
  const std::string prefix = "rosterhop: ";
  std::string mapped;
  for (size_t at = 0; at < err.size();) {
    size_t end = err.find('\n', at);
    end = end == std::string::npos ? err.size() : end + 1;
    std::string line = err.substr(at, end - at);
    if (line.rfind(prefix + "/boot", 0) == 0) line.insert(prefix.size(), root_);
    mapped += line;
    at = end;
  }
  return mapped;
}
