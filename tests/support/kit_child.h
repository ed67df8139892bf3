// Children that run the tool built on Haiku's kits. That build has no root
// mapping and uses the real /boot, so it runs in a mount namespace of its own
// (unshare -m) with the boot of the child's root (ROSTERHOP_ROOT, which every
// child is given) bound at /boot; the tool itself is then started without
// ROSTERHOP_ROOT, which that build refuses.
#pragma once

#include <string>
#include <vector>

// Whether this run of the tests is for the kit build: rows of a table that
// inject a fault are then passed over.
bool onKitBuild();

// The build a child runs: its binary, and whether it sees the root at /boot.
struct ToolBuild {
  // Ours at binary; when the test process's environment names the kit build
  // (ROSTERHOP_KIT_BINARY), that build in its place, so that the same tests
  // run on both. The kit build has no fault seam: asking for it then fails
  // the test.
  ToolBuild(const char* binary);  // NOLINT: every binary of ours converts
  // The build at binary, exactly as given.
  ToolBuild(const char* binary, bool rootAtBoot) : binary(binary), rootAtBoot(rootAtBoot) {}
  // The kit build at binary.
  static ToolBuild kit(const char* binary) { return {binary, true}; }

  const char* binary;
  bool rootAtBoot;
};

// The Be API that build names in its --version.
std::string beApiOf(const ToolBuild& build);

// The command line that runs the build with args, its first word a host path.
// With under (a program and its arguments, such as a tracer's), the tool is
// run by that program, started where the tool would be: for the kit build,
// inside the mount namespace, once /boot is bound.
std::vector<std::string> buildCommand(const std::vector<std::string>& args, const ToolBuild& build,
                                      const std::vector<std::string>& under = {});

// The root of one child's run, as a kit build sees it at /boot.
class BootBinding {
 public:
  // For a kit build, makes root's boot when it is missing, for the bind.
  BootBinding(const std::string& root, const ToolBuild& build);
  // Removes a boot made here again when the run left it empty, so that a run
  // that touched nothing leaves the root as it was.
  ~BootBinding();
  BootBinding(const BootBinding&) = delete;
  BootBinding& operator=(const BootBinding&) = delete;

  // A kit build's messages name /boot/...: outside the child's namespace
  // that is root's boot, the host path our build names.
  std::string outside(const std::string& err) const;

 private:
  std::string root_;
  bool bind_;
  bool made_ = false;
};
