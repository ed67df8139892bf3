// The command line as a real process: exact output and exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/outputs.h"
#include "support/paths.h"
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

// The source UIN a run reads is the one its reader announces.
TEST(CommandLineTest, UinWordsConvertLikeStrtol) {
  struct Row {
    const char* word;
    const char* uin;
  } rows[] = {
      {"abc", "0"},
      {"12abc", "12"},
      {"  42", "42"},
      {"-5", "-5"},
      {"99999999999", "2147483647"},
      {"-99999999999", "-2147483648"},
  };
  for (const Row& row : rows) {
    TempRoot root(false);
    ToolRun run = runTool({row.word, "gim", "to", "1", "gim"}, root.dir());
    EXPECT_EQ(std::string("\nGrabbing Gim-ICQ List for ") + row.uin + "\nError opening contact list.\n",
              run.out)
        << row.word;
    EXPECT_EQ(1, run.status) << row.word;
  }
}

class CommandLineRunTest : public ::testing::Test {
 protected:
  const std::string source = gimList(123456);
  const std::string target = gimList(654321);
  const std::string readerOutput = "\n" + gimReading(123456, 2);
  TempRoot root{false};

  void SetUp() override { root.writeFile(source, "o123456\tAlice\nO654321\tBob\n"); }
};

TEST_F(CommandLineRunTest, JoiningWordAndExtraWordsAreNotExamined) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
  } rows[] = {
      {"to", {"123456", "gim", "to", "654321", "gim"}},
      {"into", {"123456", "gim", "into", "654321", "gim"}},
      {"empty joining word", {"123456", "gim", "", "654321", "gim"}},
      {"extra words", {"123456", "gim", "to", "654321", "gim", "icbm", "more"}},
  };
  for (const Row& row : rows) {
    ToolRun run = runTool(row.args, root.dir());
    EXPECT_EQ(readerOutput + gimWriting(654321, 2), run.out) << row.name;
    EXPECT_EQ(0, run.status) << row.name;
    EXPECT_EQ("o123456\tAlice\nO654321\tBob\n", root.readFile(target)) << row.name;
  }
}

TEST_F(CommandLineRunTest, UnknownTargetKeywordComesAfterTheReaderAndWritesNothing) {
  for (const char* keyword : {"ICBM", "gim ", "", "aim"}) {
    ToolRun run = runTool({"123456", "gim", "to", "654321", keyword}, root.dir());
    EXPECT_EQ(readerOutput + std::string(usageText).substr(1), run.out) << '"' << keyword << '"';
    EXPECT_EQ(1, run.status) << '"' << keyword << '"';
    EXPECT_FALSE(root.exists(target)) << '"' << keyword << '"';
    EXPECT_FALSE(root.exists(settingsDir(654321))) << '"' << keyword << '"';
  }
}

}  // namespace
