// Person files cross between our build and Haiku's own attribute tools
// (listattr, catattr, addattr), which keep attributes on this host in the
// same extended attributes.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/forms.h"
#include "support/needs.h"
#include "support/outputs.h"
#include "support/paths.h"
#include "support/run_tool.h"
#include "support/temp_root.h"

namespace {

using namespace std::string_literals;

// The words in args reach the tool as they stand, so a file among them has to be a host path, as
// root.host() gives it. The caller checks the status.
ToolRun haikuTool(const std::string& tool, const std::vector<std::string>& args) {
  return runTool(args, "", {}, ToolBuild((std::string(ROSTERHOP_KIT_TOOLS "/") + tool).c_str(), false));
}

// The rows of "listattr -l" as type, size and name; their order is the
// file system's, so they are a set.
using Row = std::tuple<std::string, int, std::string>;
std::set<Row> listedAttrs(const std::string& hostPath) {
  ToolRun run = haikuTool("listattr", {"-l", hostPath});
  EXPECT_EQ(0, run.status) << run.err;
  std::set<Row> rows;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    size_t open = line.find('"');
    if (open == std::string::npos) continue;
    // The type's name may hold a space ("MIME String"); the size is the
    // last word before the name.
    std::istringstream head(line.substr(0, open));
    std::vector<std::string> words{std::istream_iterator<std::string>(head), {}};
    std::string type;
    for (size_t n = 0; n + 1 < words.size(); ++n) type += (n ? " " : "") + words[n];
    rows.insert({type, words.empty() ? -1 : std::stoi(words.back()),
                 line.substr(open + 1, line.find('"', open + 1) - open - 1)});
  }
  return rows;
}

// The bytes include the closing NUL where one is stored, so expected values must spell it out.
std::string rawData(const std::string& name, const std::string& hostPath) {
  ToolRun run = haikuTool("catattr", {"-r", name, hostPath});
  EXPECT_EQ(0, run.status) << name << ": " << run.err;
  return run.out;
}

TEST(InteropTest, HaikusToolsReadThePersonFilesWeWrite) {
  TempRoot root;
  root.writeFile(gimList(1), "o111\tAlice\n222\tBob \xC3\x9C\nO-5\t\n");
  ASSERT_EQ(0, runTool({"1", "gim", "to", "2", "icbm"}, root.dir()).status);

  struct Contact {
    const char* leaf;
    std::string nickname;
    std::string alert;
  } contacts[] = {{"111", "Alice", "1"}, {"222", "Bob \xC3\x9C", "0"}, {"-5", "", "0"}};
  for (const Contact& c : contacts) {
    SCOPED_TRACE(c.leaf);
    std::string file = root.host(contactsDir(2) + "/" + c.leaf);
    int nicknameSize = static_cast<int>(c.nickname.size()) + 1;
    EXPECT_EQ((std::set<Row>{{"MIME String", 21, "BEOS:TYPE"},
                             {"Text", nicknameSize, "META:nickname"},
                             {"Boolean", 2, "BECQ:onlinealert"},
                             {"Text", 2, "BECQ:authorised"}}),
              listedAttrs(file));
    EXPECT_EQ("application/x-person\0"s, rawData("BEOS:TYPE", file));
    EXPECT_EQ(c.nickname + '\0', rawData("META:nickname", file));
    EXPECT_EQ(c.alert + '\0', rawData("BECQ:onlinealert", file));
    EXPECT_EQ("1\0"s, rawData("BECQ:authorised", file));
  }
}

// Haiku's BNodeInfo, which Tracker and People ask, takes every person file
// either build wrote or updated for a person: one the run made, one an
// earlier run typed as plain text, one People made with more about the
// person, each once written and once more updated.
TEST(InteropTest, HaikuTakesEveryPersonFileWeWroteOrUpdatedForAPerson) {
  NEEDS_KIT_RUNS();
  const Attrs people = {{xattrOf("BEOS:TYPE"), typedMimeString("application/x-person\0"s)},
                        {xattrOf("META:email"), typedString("cy@example.org\0"s)}};
  for (const ToolBuild& build : {ToolBuild(ROSTERHOP_BINARY, false), ToolBuild::kit(ROSTERHOP_KIT_PROGRAM)}) {
    SCOPED_TRACE(build.rootAtBoot ? "Haiku's kits" : "our layer");
    TempRoot root;
    root.writeFile(gimList(1), "o111\tAlice\n222\tBob\nO333\tCy\n");
    makePerson(root, contactsDir(2) + "/222", {{xattrOf("BEOS:TYPE"), typedString("application/x-person\0"s)}});
    makePerson(root, contactsDir(2) + "/333", people);
    for (int run = 0; run < 2; ++run) {
      ToolRun converted = runTool({"1", "gim", "to", "2", "icbm"}, root.dir(), {}, build);
      ASSERT_EQ(0, converted.status) << converted.err;
      for (const char* leaf : {"111", "222", "333"}) {
        const std::string file = root.host(contactsDir(2) + "/" + leaf);
        ToolRun asked = runTool({"type", file}, "", {}, ToolBuild(ROSTERHOP_KIT_PROBE, false));
        EXPECT_EQ("application/x-person\n", asked.out) << leaf << ", run " << run << ": " << asked.err;
      }
      EXPECT_EQ(people.at(xattrOf("META:email")),
                rawAttrs(root.host(contactsDir(2) + "/333")).at(xattrOf("META:email")));
    }
  }
}

// addattr stores a string with its NUL and a bool as one byte.
TEST(InteropTest, WeReadThePersonFilesHaikusAddattrWrote) {
  TempRoot root;
  // The Gim-ICQ writer fails when the directory for its list does not exist.
  root.makeDirs(gimDir());
  struct Person {
    const char* leaf;
    std::vector<std::vector<std::string>> addattrs;  // each addattr's words before the file
  } people[] = {
      {"333", {{"-t", "string", "META:nickname", "Carol"}, {"-t", "bool", "BECQ:onlinealert", "1"}}},
      {"444", {{"META:nickname", "Dave \xC3\x96"}}},
      {"555", {{"-t", "bool", "BECQ:onlinealert", "0"}, {"-t", "string", "META:nickname", "Eve"}}},
      {"666", {{"-t", "bool", "BECQ:onlinealert", "true"}}},
  };
  for (const Person& p : people) {
    std::string file = root.host(contactsDir(3) + "/" + p.leaf);
    root.writeFile(contactsDir(3) + "/" + p.leaf, "");
    // Each word list is copied, because the file's path is appended to it and the table is const.
    for (std::vector<std::string> words : p.addattrs) {
      words.push_back(file);
      ToolRun run = haikuTool("addattr", words);
      ASSERT_EQ(0, run.status) << p.leaf << ": " << run.err;
    }
  }
  EXPECT_EQ(typedBool("\x01"s), rawAttrs(root.host(contactsDir(3) + "/333"))["user.haiku.BECQ:onlinealert"]);

  ToolRun run = runTool({"3", "icbm", "to", "4", "gim"}, root.dir());

  EXPECT_EQ("\n" + icbmReading(3, "....", 4, 4) + gimWriting(4, 4), run.out);
  EXPECT_EQ("", run.err);
  EXPECT_EQ(0, run.status);
  // A contact without the alert attribute (444) gets a capital O, like one whose alert is 0 (555),
  // and one without a nickname (666) keeps its tab with nothing after it.
  EXPECT_EQ((std::multiset<std::string>{"o333\tCarol", "O444\tDave \xC3\x96", "O555\tEve", "o666\t"}),
            lineSetOf(root.readFile(gimList(4))));
}

}  // namespace
