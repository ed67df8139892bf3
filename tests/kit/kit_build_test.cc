// The build on Haiku's kits takes "/boot" as the system's own: it refuses a
// conversion under ROSTERHOP_ROOT rather than write the system's lists. Run
// with the test's root bound at /boot all the same, so that a refusal that
// fails writes the test's root, never the host's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/needs.h"
#include "support/outputs.h"
#include "support/paths.h"
#include "support/run_tool.h"
#include "support/temp_root.h"

namespace {

TEST(KitBuildTest, ARootIsRefusedBeforeAnythingIsReadOrWritten) {
  NEEDS_KIT_RUNS();
  const ToolBuild kit = ToolBuild::kit(ROSTERHOP_KIT_PROGRAM);
  const std::string refused =
      "rosterhop: ROSTERHOP_ROOT is set, but this build on Haiku's kits does not use it: /boot is the system's own\n";
  struct Row {
    std::vector<std::string> args;
    const char* root;  // ROSTERHOP_ROOT as the tool is started with it
    std::string out;
    std::string err;
    int status;
  } rows[] = {
      {{"1", "gim", "to", "2", "gim"}, "/elsewhere", "\n", refused, 1},
      {{"1", "icbm", "to", "2", "icbm"}, "/elsewhere", "\n", refused, 1},
      // Empty is unset, as our layer reads it.
      {{"1", "gim", "to", "2", "gim"}, "", "\n" + gimReading(1, 1) + gimWriting(2, 1), "", 0},
      {{"--help"}, "/elsewhere", std::string(usageText).substr(1), "", 0},
      {{"--version"}, "/elsewhere", "rosterhop " ROSTERHOP_VERSION " (Be API: " + beApiOf(kit) + ")\n", "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args[0] + " " + row.args.back() + ", ROSTERHOP_ROOT=" + row.root);
    TempRoot root(false);
    root.writeFile(gimList(1), "o1\tA\n");
    ToolRun run = runTool(row.args, root.dir(), {}, kit, {"env", std::string("ROSTERHOP_ROOT=") + row.root});
    EXPECT_EQ(row.out, run.out);
    EXPECT_EQ(row.err, run.err);
    EXPECT_EQ(row.status, run.status);
    EXPECT_EQ(row.status == 0 && row.args.size() == 5, root.exists(gimList(2)));
    EXPECT_FALSE(root.exists(settingsDir(2)));
  }
}

}  // namespace
