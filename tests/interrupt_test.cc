// A run that is interrupted (SIGINT, SIGTERM, SIGHUP, or SIGPIPE for a
// standard output whose reader has gone) stops where no file is half
// written, and ends by that signal: every person file whole old or whole
// new, no person file after the one in progress touched, the Gim-ICQ list
// old or new, nothing hidden left behind, and what was printed kept.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "support/call_loop.h"
#include "support/fault_judgement.h"
#include "support/forms.h"
#include "support/run_tool.h"
#include "support/stopped_runs.h"
#include "support/temp_root.h"

namespace {

const std::vector<Contact> contacts = {{11, "Ann", 1}, {22, "Ben", 0}, {33, "Cy", 1}, {44, "Dee", 0}};
const std::string oldList = "O99\tOld friend\n";

const Direction directions[] = {{true, false, false}, {true, false, true}, {true, true, true}, {false, true, true}};
struct Signal {
  const char* name;
  int number;
};
const Signal signals[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
void PrintTo(const Signal& signal, std::ostream* os) { *os << signal.name; }

// The source list of UIN 1 and, when wanted, what UIN 2 held: an old list,
// or person files with data and attributes of their own beside new names.
void makeFixture(const TempRoot& root, const Direction& d) {
  writeSourceList(root, d.fromGim, contacts);
  if (!d.targetExists) return;
  if (d.toGim) {
    root.writeFile(gimList(2), oldList);
  } else {
    makePerson(root, contactsDir(2) + "/22",
               {{xattrOf("META:nickname"), typedString("Old Ben")}, {xattrOf("extra"), "kept"}}, "picture");
    makePerson(root, contactsDir(2) + "/99", writtenAttrs("Stranger", true));
  }
}

// What is beside the lists and the contacts directory, which a stopped run
// must not leave; empty when nothing.
std::set<std::string> strays(const TempRoot& root) {
  std::set<std::string> left = entriesOf(root.host(gimDir()));
  for (const char* list : {"user-1", "user-2"}) left.erase(list);
  if (root.exists(settingsDir(2)))
    for (const std::string& name : entriesOf(root.host(settingsDir(2))))
      if (name != "contacts") left.insert(name);
  return left;
}

// The contact whose person file a host call works on, by the file's name
// (a hidden one ends in "-" and the UIN); none for any other file.
const Contact* contactOf(const std::string& leaf) {
  for (const Contact& contact : contacts) {
    std::string uin = std::to_string(contact.uin);
    if (leaf == uin ||
        (leaf.size() > uin.size() && leaf.compare(leaf.size() - uin.size() - 1, std::string::npos, "-" + uin) == 0))
      return &contact;
  }
  return nullptr;
}

// Judges the target after a run stopped by an interrupt that came at a call
// on leaf: a person file in progress is finished, and no later one touched.
void expectStoppedWhole(const TempRoot& root, const Direction& d, const PersonFiles& before, const std::string& leaf) {
  if (d.toGim) {
    // From a contacts directory, in the directory's order.
    std::string list = root.readFile(gimList(2));
    EXPECT_TRUE(list == oldList || lineSetOf(list) == lineSetOf(gimListText(contacts)))
        << "the list is neither old nor new:\n"
        << list;
  } else {
    size_t wrote = 0;
    EXPECT_EQ("",
              judgeStoppedWriter(before, snapshotDir(root.host(contactsDir(2))), contacts, Stop::Interrupted, &wrote));
    if (const Contact* inProgress = contactOf(leaf)) {
      EXPECT_EQ(static_cast<size_t>(inProgress - contacts.data()) + 1, wrote) << "person files written";
    }
  }
  EXPECT_EQ(std::set<std::string>{}, strays(root));
}

// The program that runs the tool with signals ignored from the start, as
// nohup or a shell's background job starts it.
std::vector<std::string> ignoring(const char* signals) {
  return {"/bin/sh", "-c", std::string("trap '' ") + signals + "; exec \"$@\"", "sh"};
}

class InterruptTest : public ::testing::TestWithParam<std::tuple<Direction, Signal>> {};

// The signal comes at each host call in turn, until a run makes no call it
// could come at.
TEST_P(InterruptTest, ASignalAtAnyCallEndsTheRunWhereNoFileIsHalfWritten) {
  const auto& [direction, signal] = GetParam();
  TempRoot untouched(false);
  makeFixture(untouched, direction);
  ToolRun reference = runTool(conversionArgs(direction), untouched.dir());
  ASSERT_EQ(0, reference.status) << reference.out << reference.err;

  CallLoop loop{conversionArgs(direction), {AtCall::Signal, signal.name}};
  PersonFiles before;
  loop.prepare = [&](const TempRoot& root) {
    makeFixture(root, direction);
    before = snapshotDir(root.host(contactsDir(2)));
  };
  loop.judge = [&](const CallRun& r) {
    if (r.fired.empty()) {
      EXPECT_EQ(reference.out, r.run.out);
      return;
    }
    EXPECT_EQ(128 + signal.number, r.run.status);
    // What was printed stays, and says nothing that did not happen.
    EXPECT_EQ(0u, reference.out.rfind(r.run.out, 0));
    EXPECT_EQ("", r.run.err);
    expectStoppedWhole(r.root, direction, before, r.fired[0].leaf);
  };
  touchEachCall(loop);
}

// A signal that was ignored when the run started, as nohup leaves SIGHUP,
// is not the run's to act on: the conversion goes on to its end.
TEST_P(InterruptTest, ASignalIgnoredAtTheStartIsStillIgnored) {
  const auto& [direction, signal] = GetParam();
  TempRoot untouched(false);
  makeFixture(untouched, direction);
  ToolRun reference = runTool(conversionArgs(direction), untouched.dir());
  CallLoop loop{conversionArgs(direction), {AtCall::Signal, signal.name}};
  loop.prepare = [&](const TempRoot& root) { makeFixture(root, direction); };
  loop.under = ignoring(signal.name + 3);
  loop.judge = [&](const CallRun& r) {
    EXPECT_EQ(0, r.run.status);
    EXPECT_EQ(reference.out, r.run.out);
    EXPECT_EQ(snapshotDir(untouched.host(contactsDir(2))), snapshotDir(r.root.host(contactsDir(2))));
    if (direction.toGim) {
      EXPECT_EQ(untouched.readFile(gimList(2)), r.root.readFile(gimList(2)));
    }
  };
  touchEachCall(loop);
}

INSTANTIATE_TEST_SUITE_P(Runs, InterruptTest,
                         ::testing::Combine(::testing::ValuesIn(directions), ::testing::ValuesIn(signals)),
                         [](const ::testing::TestParamInfo<std::tuple<Direction, Signal>>& info) {
                           return std::get<0>(info.param).name() + std::get<1>(info.param).name;
                         });

// A standard output whose reader stops reading part way through a long
// list: the run ends by SIGPIPE, with the list whole.
TEST(InterruptTest, AClosedStandardOutputEndsTheRunBySigpipeWithTheListWhole) {
  TempRoot root(false);
  const std::string newList = gimListText(numberedContacts(200000, 1000000));
  root.writeFile(gimList(1), newList);
  root.writeFile(gimList(2), oldList);
  // The reader goes once the writer has begun; bash gives the tool's status.
  std::vector<std::string> argv = {"bash", "-c", "\"$@\" | sed -n '/^Initialising/q'; exit \"${PIPESTATUS[0]}\"",
                                   "bash"};
  for (const std::string& word : toolCommand({"1", "gim", "to", "2", "gim"})) argv.push_back(word);

  ToolRun run = runProcess(argv, root.dir());

  EXPECT_EQ(128 + SIGPIPE, run.status);
  EXPECT_EQ("", run.err);
  std::string list = root.readFile(gimList(2));
  EXPECT_TRUE(list == oldList || list == newList) << "a list of " << list.size() << " bytes";
  EXPECT_EQ(std::set<std::string>{}, strays(root));
}

// A standard output that takes nothing (a full disk), or a closed pipe with
// SIGPIPE ignored, is a failure said once the conversion is done.
TEST(InterruptTest, AStandardOutputThatCannotBeWrittenIsAFailureSaidAfterTheRun) {
  const std::string newList = gimListText(numberedContacts(200000, 1000000));
  struct Row {
    const char* name;
    const char* shell;  // runs the tool, "$@"
    std::vector<std::string> args;
    const char* reason;
  } rows[] = {
      {"a conversion into /dev/full",
       "exec \"$@\" >/dev/full",
       {"1", "gim", "to", "2", "gim"},
       "No space left on device"},
      {"help into /dev/full", "exec \"$@\" >/dev/full", {"--help"}, "No space left on device"},
      {"a closed pipe with SIGPIPE ignored",
       "trap '' PIPE; \"$@\" | sed -n '/^Initialising/q'; exit \"${PIPESTATUS[0]}\"",
       {"1", "gim", "to", "2", "gim"},
       "Broken pipe"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempRoot root(false);
    root.writeFile(gimList(1), newList);
    std::vector<std::string> argv = {"bash", "-c", row.shell, "bash"};
    for (const std::string& word : toolCommand(row.args)) argv.push_back(word);

    ToolRun run = runProcess(argv, root.dir());

    EXPECT_EQ(1, run.status);
    EXPECT_EQ(std::string("rosterhop: standard output: ") + row.reason + "\n", run.err);
    EXPECT_EQ(row.args.size() == 5, root.exists(gimList(2)));
    if (row.args.size() == 5) {
      EXPECT_TRUE(root.readFile(gimList(2)) == newList);
    }
    EXPECT_EQ(std::set<std::string>{}, strays(root));
  }
}

// Without the seam, on whichever build runs the tests: an interrupt or a
// kill at a random moment of a long run into a contacts directory that
// holds some of the contacts already.
TEST(InterruptTest, ASignalAtARandomMomentLeavesEveryPersonFileWhole) {
  const std::vector<Contact> many = numberedContacts(600, 5000, "Friend ");
  const std::vector<std::string> args = {"1", "gim", "to", "2", "icbm"};
  TempRoot root(false);
  auto prepare = [&] {
    removeTree(root.host("/boot"));
    root.writeFile(gimList(1), gimListText(many));
    for (size_t i = 0; i < many.size(); i += 2)
      makePerson(root, contactsDir(2) + "/" + std::to_string(many[i].uin),
                 {{xattrOf("META:nickname"), typedString("Old")}, {xattrOf("extra"), "kept"}}, "picture");
    return snapshotDir(root.host(contactsDir(2)));
  };
  prepare();
  ToolRun whole = runTool(args, root.dir());
  ASSERT_EQ(0, whole.status) << whole.err;

  unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> delay(0, static_cast<long>(whole.seconds * 1e6));
  const int sent[] = {SIGINT, SIGTERM, SIGHUP, SIGKILL};
  for (int k = 0; k < 8; ++k) {
    const int signal = sent[k % 4];
    SCOPED_TRACE("round " + std::to_string(k) + ", signal " + std::to_string(signal));
    PersonFiles before = prepare();
    Child tool(toolCommand(args), root.dir());
    tool.release();
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(tool.pid(), signal);
    ToolRun run = tool.wait();
    PersonFiles after = snapshotDir(root.host(contactsDir(2)));
    if (run.status == 0) {
      // Done before the signal came.
      EXPECT_EQ("", judgeStoppedWriter(before, after, many, Stop::Interrupted));
      EXPECT_EQ(many.size(), after.size());
      continue;
    }
    EXPECT_EQ(128 + signal, run.status) << run.err;
    EXPECT_EQ("", judgeStoppedWriter(before, after, many, signal == SIGKILL ? Stop::Killed : Stop::Interrupted));
    if (signal != SIGKILL) {
      EXPECT_EQ("", run.err);
      EXPECT_EQ(std::set<std::string>{}, strays(root));
    }
    if (HasFailure()) return;
  }

  // Started with the interrupts ignored, the run goes on through them all:
  // they come once the shell that ignores them has started the tool.
  PersonFiles before = prepare();
  const ToolBuild build(ROSTERHOP_BINARY);
  Child tool(toolCommand(args, build, ignoring("INT TERM HUP")), root.dir());
  tool.release();
  // The name the system gives the process once the tool runs in it: the
  // binary's, cut to 15 bytes.
  std::string program = build.binary;
  program = program.substr(program.rfind('/') + 1).substr(0, 15) + "\n";
  const std::string comm = "/proc/" + std::to_string(tool.pid()) + "/comm";
  for (int wait = 0; wait < 10000 && readWhole(comm) != program; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(program, readWhole(comm)) << "the tool never started";
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random) / 4));
    kill(tool.pid(), signal);
  }
  ToolRun run = tool.wait();
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ(whole.out, run.out);
}

}  // namespace
