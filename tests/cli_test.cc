// The command line as a real process: exact output and exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/temp_root.h"

namespace {

TEST(CommandLineTest, UsageErrorsPrintTheUsageTextAndTouchNothing) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
  } rows[] = {
      {"no arguments", {}},
      {"four words", {"123456", "gim", "to", "654321"}},
      {"upper-case source keyword", {"123456", "GIM", "to", "654321", "icbm"}},
      {"source keyword with a trailing blank", {"123456", "gim ", "to", "654321", "icbm"}},
      {"unknown source keyword", {"123456", "aim", "to", "654321", "icbm"}},
      {"empty source keyword", {"123456", "", "to", "654321", "gim"}},
  };
  for (const Row& row : rows) {
    TempRoot root(false);
    ToolRun run = runTool(row.args, root.dir());
    EXPECT_EQ(usageText, run.out) << row.name;
    EXPECT_EQ("", run.err) << row.name;
    EXPECT_EQ(1, run.status) << row.name;
    EXPECT_FALSE(root.exists("/boot")) << row.name;
  }
}

}  // namespace
