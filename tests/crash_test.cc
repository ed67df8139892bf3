// A real process replacing a large Gim-ICQ list, or writing a contacts
// directory, is killed with SIGKILL before each host call it makes in turn,
// and at random moments; after every kill each file is old or new, whole,
// and what the killed runs left behind does not disturb the next run.
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/call_loop.h"
#include "support/fault_judgement.h"
#include "support/forms.h"
#include "support/run_tool.h"
#include "support/stopped_runs.h"
#include "support/temp_root.h"

namespace {

const std::set<std::string> listsAlone = {"user-1", "user-2"};

// Removes whatever the killed runs left beside the lists.
void clearLeftovers(const TempRoot& root) {
  for (const std::string& name : entriesOf(root.host(gimDir())))
    if (listsAlone.count(name) == 0) unlink(root.host(gimDir() + "/" + name).c_str());
}

// The list after a kill: old or new, whole.
void expectOldOrNew(const TempRoot& root, const std::string& oldList, const std::string& newList,
                    const std::string& when) {
  std::string list = root.readFile(gimList(2));
  EXPECT_TRUE(list == oldList || list == newList) << when << ": a list of " << list.size() << " bytes";
}

TEST(CrashTest, AKilledRunLeavesTheOldListOrTheNewOneWhole) {
  TempRoot root(false);
  const std::string oldList = gimListText(numberedContacts(20000, 500000, "Old friend "));
  const std::string newList = gimListText(numberedContacts(30000, 100000, "Contact "));
  root.writeFile(gimList(1), newList);
  const std::vector<std::string> args = conversionArgs(Direction{true, true, true});

  // Killed before each host call in turn, until a run makes no call it
  // could be killed at. Each run starts from the same lists alone, so that
  // clearing what the run before left shifts no call.
  CallLoop loop{args, {AtCall::Kill}};
  loop.root = &root;
  loop.prepare = [&](const TempRoot&) {
    root.writeFile(gimList(2), oldList);
    clearLeftovers(root);
  };
  std::vector<bool> leftNew;  // after each kill
  loop.judge = [&](const CallRun& r) {
    if (r.fired.empty()) {
      EXPECT_EQ(newList, root.readFile(gimList(2)));
      return;
    }
    expectOldOrNew(root, oldList, newList, r.fired[0].call + " " + r.fired[0].leaf);
    leftNew.push_back(root.readFile(gimList(2)) == newList);
  };
  const std::vector<FiredCall> killedAt = touchEachCall(loop);
  // Every call from the new file's creation to the sync of the directory
  // that holds the lists was among them, in that order; the list is the old
  // one after every kill up to the rename's and the new one after every
  // later kill: the rename alone replaces it.
  auto firstKillAt = [&](const char* call, const char* leafPattern) {
    for (size_t k = 0; k < killedAt.size(); ++k)
      if (killedAt[k].call == call && fnmatch(leafPattern, killedAt[k].leaf.c_str(), 0) == 0) return k;
    ADD_FAILURE() << "no kill at " << call << " " << leafPattern;
    return killedAt.size();
  };
  size_t created = firstKillAt("open", ".user-2.rosterhop-*");
  size_t renamed = firstKillAt("rename", ".user-2.rosterhop-*");
  size_t synced = firstKillAt("fsync", "GimICQ");
  EXPECT_LT(created, renamed);
  EXPECT_LT(renamed, synced);
  for (size_t k = 0; k < leftNew.size(); ++k)
    EXPECT_EQ(k > renamed, leftNew[k]) << "kill " << k + 1 << " at " << killedAt[k].call << " " << killedAt[k].leaf;

  // Killed at random moments of a whole run.
  root.writeFile(gimList(2), oldList);
  ToolRun whole = runTool(args, root.dir());
  ASSERT_EQ(0, whole.status) << whole.out;
  ASSERT_EQ(newList, root.readFile(gimList(2)));

  unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> delay(0, static_cast<long>(whole.seconds * 1e6));
  for (int k = 0; k < 40; ++k) {
    root.writeFile(gimList(2), oldList);
    Child tool(toolCommand(args), root.dir());
    tool.release();
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(tool.pid(), SIGKILL);
    tool.wait();
    expectOldOrNew(root, oldList, newList, "random kill " + std::to_string(k));
  }

  // The next run, among whatever the killed ones left, replaces the list
  // whole and clears the leftovers, whose writers are gone.
  root.writeFile(gimList(2), oldList);
  ToolRun after = runTool(args, root.dir());
  EXPECT_EQ(whole.out, after.out);
  EXPECT_EQ(0, after.status);
  EXPECT_EQ(newList, root.readFile(gimList(2)));
  EXPECT_EQ(listsAlone, entriesOf(root.host(gimDir())));
}

// Killed before each host call in turn, into a contacts directory made by
// the run and into one that holds person files with data and attributes of
// their own: no person file is ever half made, an existing one keeps its data
// and each attribute is as it was or as written. The next run, among what
// the killed one left, writes the whole list and leaves nothing beside the
// contacts directory.
TEST(CrashTest, AKilledIcbmWriterLeavesEveryPersonFileWholeOrAsItWas) {
  const std::vector<Contact> contacts = {
      {11, "Ann", 1}, {22, "Ben", 0}, {33, "Cy \xc3\xa7", 1}, {44, "", 0}, {55, "Eve", 1}};
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "into existing person files" : "into a new contacts directory");
    auto prepare = [&](const TempRoot& root) {
      removeTree(root.host("/boot"));
      root.writeFile(gimList(1), gimListText(contacts));
      root.makeDirs(settingsDir(2));
      if (!existing) return;
      makePerson(root, contactsDir(2) + "/22",
                 {{xattrOf("META:nickname"), typedString("Old Ben")}, {xattrOf("extra"), "kept"}}, "picture");
      makePerson(root, contactsDir(2) + "/44", writtenAttrs("Old Dee", true), "photo");
      makePerson(root, contactsDir(2) + "/99", writtenAttrs("Stranger", true));
    };
    // The whole conversion: every contact written, every other entry as it was.
    auto expectConverted = [&](const PersonFiles& before, const PersonFiles& after) {
      PersonFiles expected = before;
      for (const Contact& contact : contacts) {
        auto old = before.find(std::to_string(contact.uin));
        expected[std::to_string(contact.uin)] = writtenPerson(old == before.end() ? nullptr : &old->second, contact);
      }
      EXPECT_TRUE(expected == after);
    };
    TempRoot root(false);
    const std::vector<std::string> args = conversionArgs(Direction{true, false, existing});
    CallLoop loop{args, {AtCall::Kill}};
    loop.root = &root;
    PersonFiles before;
    loop.prepare = [&](const TempRoot&) {
      prepare(root);
      before = snapshotDir(root.host(contactsDir(2)));
    };
    loop.judge = [&](const CallRun& r) {
      if (!r.fired.empty()) {
        EXPECT_EQ("", judgeStoppedWriter(before, snapshotDir(root.host(contactsDir(2))), contacts, Stop::Killed));
        ToolRun next = runTool(args, root.dir());
        EXPECT_EQ(0, next.status) << next.out << next.err;
        EXPECT_EQ("", next.err);
      }
      expectConverted(before, snapshotDir(root.host(contactsDir(2))));
      EXPECT_EQ(std::set<std::string>{"contacts"}, entriesOf(root.host(settingsDir(2))));
    };
    touchEachCall(loop);
    if (HasFailure()) return;
  }
}

}  // namespace
