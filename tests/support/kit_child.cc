#include "support/kit_child.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static const char* kitBinary() {
  const char* binary = std::getenv("ROSTERHOP_KIT_BINARY");
  return binary && *binary ? binary : nullptr;
}

bool onKitBuild() { return kitBinary() != nullptr; }

ToolBuild::ToolBuild(const char* ours) : ToolBuild(ours, false) {
  if (!onKitBuild()) return;
  if (std::strcmp(ours, ROSTERHOP_BINARY) != 0) {
    ADD_FAILURE() << "the kit build has no fault seam: this test cannot run on it";
    return;
  }
  *this = kit(kitBinary());
}

BootBinding::BootBinding(const std::string& root, const ToolBuild& build)
    : root_(root), bind_(build.rootAtBoot) {
  if (bind_) made_ = mkdir((root_ + "/boot").c_str(), 0755) == 0;
}

BootBinding::~BootBinding() {
  if (made_) rmdir((root_ + "/boot").c_str());
}

void BootBinding::enter() const {
  if (!bind_) return;
  // Private first, so that the bind never reaches the host's own mounts.
  std::string boot = root_ + "/boot";
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount(boot.c_str(), "/boot", nullptr, MS_BIND | MS_REC, nullptr) != 0) {
    std::fprintf(stderr, "cannot bind %s at /boot: %s\n", boot.c_str(), std::strerror(errno));
    _exit(125);
  }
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
