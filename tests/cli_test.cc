// The command line as a real process: exact output and exit status.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/forms.h"
#include "support/outputs.h"
#include "support/paths.h"
#include "support/run_tool.h"
#include "support/temp_root.h"

namespace {

// Standard error names the word that was wrong, or the count of words.
TEST(CommandLineTest, UsageErrorsPrintTheUsageTextSayWhyAndTouchNothing) {
  // In the last two rows the source keyword "aim" is wrong as well, yet the message is about a
  // UIN: both UINs are checked before the source keyword. The raw strings spell out how a bad word
  // is quoted, with a line feed as the four characters \012 and a quote or backslash behind a
  // backslash.
  struct Row {
    const char* name;
    std::vector<std::string> args;
    const char* why;
  } rows[] = {
      {"no arguments", {}, "0 words given, 5 needed"},
      {"one word", {"123456"}, "1 word given, 5 needed"},
      {"four words", {"123456", "gim", "to", "654321"}, "4 words given, 5 needed"},
      {"upper-case source keyword", {"123456", "GIM", "to", "654321", "icbm"}, R"("GIM" is not a form (gim or icbm))"},
      {"source keyword with a trailing blank",
       {"123456", "gim ", "to", "654321", "icbm"},
       R"("gim " is not a form (gim or icbm))"},
      {"unknown source keyword", {"123456", "aim", "to", "654321", "icbm"}, R"("aim" is not a form (gim or icbm))"},
      {"empty source keyword", {"123456", "", "to", "654321", "gim"}, R"("" is not a form (gim or icbm))"},
      {"keyword with a line feed, quote and backslash",
       {"123456", "gim\n\"\\", "to", "654321", "gim"},
       R"("gim\012\"\\" is not a form (gim or icbm))"},
      // The source UIN is the first word checked, the target UIN the next.
      {"both UINs wrong", {"12x", "aim", "to", "x", "aim"}, R"("12x" is not a UIN)"},
      {"target UIN wrong", {"1", "aim", "to", "x", "aim"}, R"("x" is not a UIN)"},
  };
  for (const Row& row : rows) {
    // A new root for each row, so that the check for /boot below sees only what this one run made.
    TempRoot root(false);
    ToolRun run = runTool(row.args, root.dir());
    EXPECT_EQ(usageText, run.out) << row.name;
    EXPECT_EQ(std::string("rosterhop: ") + row.why + "\n", run.err) << row.name;
    EXPECT_EQ(1, run.status) << row.name;
    EXPECT_FALSE(root.exists("/boot")) << row.name;
  }
}

// A UIN word is a whole number or a usage error; the UIN a run reads is the
// one its reader announces, and the one it writes the one its writer does.
TEST(CommandLineTest, UinWordsMustBeWholeNumbers) {
  // Leading blanks, a sign and leading zeros are accepted, and a number out of range is clamped to
  // the nearest 32-bit limit, so 99999999999 is read as 2147483647. Anything after the digits
  // refuses the word, even a single blank: "  42" passes and "42 " does not.
  struct Row {
    const char* word;
    const char* uin;  // null: refused
  } rows[] = {
      {"42", "42"},
      {"  42", "42"},
      {"\t42", "42"},
      {"-5", "-5"},
      {"+7", "7"},
      {"007", "7"},
      {"99999999999", "2147483647"},
      {"-99999999999", "-2147483648"},
      {"12ab34", nullptr},
      {"abc", nullptr},
      {"", nullptr},
      {"4 2", nullptr},
      {"42 ", nullptr},
      {"-", nullptr},
      {"+-5", nullptr},
      {"0x10", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE('"' + std::string(row.word) + '"');
    for (bool asSource : {true, false}) {
      TempRoot root(false);
      // Only UIN 1 has a list. With the word as target the run reads that one contact and goes on
      // to write; with the word as source it finds no list, which is why no accepted row may stand
      // for 1.
      root.writeFile(gimList(1), "o1\tA\n");
      ToolRun run = runTool({asSource ? row.word : "1", "gim", "to", asSource ? "1" : row.word, "gim"}, root.dir());
      if (!row.uin) {
        EXPECT_EQ(usageText, run.out);
        EXPECT_EQ("rosterhop: \"" + std::string(row.word) + "\" is not a UIN\n", run.err);
        EXPECT_EQ(1, run.status);
        // A refused word must not lead to a list under some partly read number, such as 12 for
        // "12ab34".
        EXPECT_EQ((std::set<std::string>{"user-1"}), entriesOf(root.host(gimDir())));
      } else if (asSource) {
        // The failed open is expected here: the line before it already shows which UIN the word
        // was read as.
        EXPECT_EQ(std::string("\nGrabbing Gim-ICQ List for ") + row.uin + "\nError opening contact list.\n", run.out);
      } else {
        // The expected UIN always fits std::stoi, since the clamped rows stop at the limits of a
        // 32-bit int.
        EXPECT_EQ("\n" + gimReading(1, 1) + gimWriting(std::stoi(row.uin), 1), run.out);
      }
    }
  }
}

// Asked for alone, help and the version are the whole output and a success.
TEST(CommandLineTest, HelpAndVersion) {
  // Help asked for alone prints the usage text without its first character, while a usage error
  // prints it whole. "--help gim" is faulted for its count, not for its first word, so the count
  // is checked first; "--version" with four more words passes the count and fails as a UIN.
  struct Row {
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
  } rows[] = {
      {{"--help"}, std::string(usageText).substr(1), "", 0},
      {{"-h"}, std::string(usageText).substr(1), "", 0},
      {{"--version"}, "rosterhop " ROSTERHOP_VERSION " (Be API: " + beApiOf(ROSTERHOP_BINARY) + ")\n", "", 0},
      // Anywhere else they are words like any other.
      {{"--help", "gim"}, usageText, "rosterhop: 2 words given, 5 needed\n", 1},
      {{"--version", "gim", "to", "1", "gim"}, usageText, "rosterhop: \"--version\" is not a UIN\n", 1},
      {{"-H"}, usageText, "rosterhop: 1 word given, 5 needed\n", 1},
  };
  for (const Row& row : rows) {
    // Each row needs at least one word: args[0] is read here, and size() - 1 would wrap around for
    // an empty row.
    SCOPED_TRACE(row.args[0] + " and " + std::to_string(row.args.size() - 1) + " more");
    TempRoot root(false);
    ToolRun run = runTool(row.args, root.dir());
    EXPECT_EQ(row.out, run.out);
    EXPECT_EQ(row.err, run.err);
    EXPECT_EQ(row.status, run.status);
    EXPECT_FALSE(root.exists("/boot"));
  }
}

// GoogleTest builds a new fixture object for each test, so each test starts from a fresh root
// holding only the source list. The runs within one test share that root.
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
  // From the second row on, the target list of the row before is still there, and the run must
  // replace it rather than add to it or refuse.
  for (const Row& row : rows) {
    ToolRun run = runTool(row.args, root.dir());
    EXPECT_EQ(readerOutput + gimWriting(654321, 2), run.out) << row.name;
    EXPECT_EQ(0, run.status) << row.name;
    // The lines arrive byte for byte, with the case of the leading o or O kept for each contact.
    EXPECT_EQ("o123456\tAlice\nO654321\tBob\n", root.readFile(target)) << row.name;
  }
}

TEST_F(CommandLineRunTest, UnknownTargetKeywordComesAfterTheReaderAndWritesNothing) {
  // Unlike a bad source keyword, which stops the run before anything is read, a bad target keyword
  // is reported only after the reader has printed its output.
  for (const char* keyword : {"ICBM", "gim ", "", "aim"}) {
    ToolRun run = runTool({"123456", "gim", "to", "654321", keyword}, root.dir());
    EXPECT_EQ(readerOutput + std::string(usageText).substr(1), run.out) << '"' << keyword << '"';
    EXPECT_EQ("rosterhop: \"" + std::string(keyword) + "\" is not a form (gim or icbm)\n", run.err);
    EXPECT_EQ(1, run.status) << '"' << keyword << '"';
    // Neither the Gim-ICQ list nor the settings directory of the target may appear. As the
    // keywords share one root, a file left by one would also fail those after it.
    EXPECT_FALSE(root.exists(target)) << '"' << keyword << '"';
    EXPECT_FALSE(root.exists(settingsDir(654321))) << '"' << keyword << '"';
  }
}

}  // namespace
