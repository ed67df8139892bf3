// Two runs at once into one target never mix a contact: runs into one
// Gim-ICQ list replace it one after the other and both succeed, and each
// person file ends with one run's attributes, which a reader sees before
// or after, never between. A run waits silently for the other's lock, and
// an interrupt ends the wait.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <time.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/forms.h"
#include "support/lock_holder.h"
#include "support/paths.h"
#include "support/run_tool.h"
#include "support/temp_root.h"

namespace {

void pause(int milliseconds) {
  const struct timespec span = {0, milliseconds * 1000L * 1000L};
  nanosleep(&span, nullptr);
}

std::vector<std::string> args(int from, const char* to, int into) {
  return {std::to_string(from), "gim", "to", std::to_string(into), to};
}

// Runs UIN 1 to runs, each into UIN 99 in form to, all at once, and expects
// each to succeed with nothing to say.
void runAtOnce(const TempRoot& root, int runs, const char* to) {
  std::vector<std::unique_ptr<Child>> children;
  for (int uin = 1; uin <= runs; ++uin)
    children.push_back(std::make_unique<Child>(toolCommand(args(uin, to, 99)), root.dir()));
  for (auto& child : children) child->release();
  for (auto& child : children) {
    ToolRun run = child->wait();
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ("", run.err);
  }
}

// Runs that replace one list, started at once, all succeed; the list ends as
// one of them wrote it, whole, with nothing left beside it.
TEST(TwoRunsTest, RunsIntoOneListReplaceItInTurn) {
  const int runs = 6;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempRoot root;
    std::set<std::string> lists, names = {"user-99"};
    for (int uin = 1; uin <= runs; ++uin) {
      const std::string list = gimListText(numberedContacts(50, uin * 1000));
      root.writeFile(gimList(uin), list);
      lists.insert(list);
      names.insert("user-" + std::to_string(uin));
    }
    root.writeFile(gimList(99), "O9\tOld\n");
    runAtOnce(root, runs, "gim");
    EXPECT_EQ(1u, lists.count(root.readFile(gimList(99))));
    EXPECT_EQ(names, entriesOf(root.host(gimDir())));
  }
}

// Runs into one contacts directory, each giving the same contacts its own
// nicknames and alerts: every person file ends with one run's nickname and
// that run's alert.
TEST(TwoRunsTest, RunsIntoOneContactsDirectoryNeverMixAContact) {
  const int runs = 6;
  const int contacts = 40;
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "person files there already" : "a fresh contacts directory");
    TempRoot root;
    for (int uin = 1; uin <= runs; ++uin) {
      std::vector<Contact> list;
      for (int n = 0; n < contacts; ++n) list.push_back({1000 + n, "run " + std::to_string(uin), uin % 2});
      root.writeFile(gimList(uin), gimListText(list));
    }
    root.makeDirs(contactsDir(99));
    if (existing)
      for (int n = 0; n < contacts; ++n)
        makePerson(root, contactsDir(99) + "/" + std::to_string(1000 + n), writtenAttrs("old", false));
    runAtOnce(root, runs, "icbm");
    for (int n = 0; n < contacts; ++n) {
      const std::string person = contactsDir(99) + "/" + std::to_string(1000 + n);
      const Attrs attrs = rawAttrs(root.host(person));
      bool fromOneRun = false;
      for (int uin = 1; uin <= runs; ++uin)
        fromOneRun = fromOneRun || attrs == writtenAttrs("run " + std::to_string(uin), uin % 2);
      EXPECT_TRUE(fromOneRun) << person;
    }
    EXPECT_EQ(std::set<std::string>{"contacts"}, entriesOf(root.host(settingsDir(99))));
  }
}

// Where another holds the lock of the list or of a person file, a run waits
// for it, silently; then it writes. Where the other run replaced the list
// meanwhile, the waiting run starts over from the list now there. An
// interrupt ends the wait, nothing written.
TEST(TwoRunsTest, ARunWaitsForAnotherRunsLock) {
  struct Row {
    const char* name;
    const char* to;
    std::string held;        // the file whose lock another run holds
    bool replacedMeanwhile;  // the other run puts a new list at the name
    bool interrupted;        // the waiting run is sent SIGINT
  } rows[] = {
      {"the old list", "gim", gimList(2), false, false},
      {"the old list, replaced meanwhile", "gim", gimList(2), true, false},
      {"the old list, interrupted", "gim", gimList(2), false, true},
      {"a person file", "icbm", contactsDir(2) + "/11", false, false},
      {"a person file, interrupted", "icbm", contactsDir(2) + "/11", false, true},
  };
  const std::vector<Contact> contacts = {{11, "Ann", 1}, {22, "Ben", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempRoot root;
    root.writeFile(gimList(1), gimListText(contacts));
    root.writeFile(gimList(2), "O9\tOld\n");
    root.makeDirs(contactsDir(2));
    makePerson(root, contactsDir(2) + "/11", writtenAttrs("old", false));
    const auto gimBefore = snapshotDir(root.host(gimDir()));
    const auto contactsBefore = snapshotDir(root.host(contactsDir(2)));

    std::optional<LockHolder> holder(std::in_place, root.host(row.held));
    Child tool(toolCommand(args(1, row.to, 2)), root.dir());
    tool.release();
    // Long enough for a run that did not wait to be done.
    pause(300);
    EXPECT_EQ(gimBefore, snapshotDir(root.host(gimDir())));
    EXPECT_EQ(contactsBefore, snapshotDir(root.host(contactsDir(2))));
    if (row.replacedMeanwhile) {
      root.writeFile(gimDir() + "/other", "O8\tOther run\n");
      ASSERT_EQ(0, rename(root.host(gimDir() + "/other").c_str(), root.host(gimList(2)).c_str()));
    }
    // An interrupt, or the holder letting go as it goes.
    if (row.interrupted)
      kill(tool.pid(), SIGINT);
    else
      holder.reset();
    const ToolRun run = tool.wait();
    if (row.interrupted) {
      EXPECT_EQ(128 + SIGINT, run.status);
      EXPECT_EQ(gimBefore, snapshotDir(root.host(gimDir())));
      EXPECT_EQ(contactsBefore, snapshotDir(root.host(contactsDir(2))));
    } else {
      EXPECT_EQ(0, run.status) << run.err;
      EXPECT_EQ("", run.err);
      if (*row.to == 'g') {
        EXPECT_EQ(gimListText(contacts), root.readFile(gimList(2)));
      } else {
        EXPECT_EQ(writtenAttrs("Ann", true), rawAttrs(root.host(contactsDir(2) + "/11")));
      }
    }
    EXPECT_EQ((std::set<std::string>{"user-1", "user-2"}), entriesOf(root.host(gimDir())));
    EXPECT_EQ(std::set<std::string>{"contacts"}, entriesOf(root.host(settingsDir(2))));
  }
}

// A reader that meets a person file another run is writing waits for that
// run's lock, silently, and reads the whole contact the run wrote, never the
// new nickname with the old alert. An interrupt ends the wait, nothing
// written.
TEST(TwoRunsTest, AReaderWaitsForAWritersLockOnAPersonFile) {
  for (const bool interrupted : {false, true}) {
    SCOPED_TRACE(interrupted ? "interrupted" : "the writer done");
    TempRoot root;
    root.makeDirs(gimDir());
    makePerson(root, contactsDir(1) + "/11", writtenAttrs("Old Ann", false));
    makePerson(root, contactsDir(1) + "/22", writtenAttrs("Ben", false));
    const auto gimBefore = snapshotDir(root.host(gimDir()));

    std::optional<LockHolder> writer(std::in_place, root.host(contactsDir(1) + "/11"));
    Child tool(toolCommand({"1", "icbm", "to", "2", "gim"}), root.dir());
    tool.release();
    // Long enough for a reader that did not wait to be done.
    pause(300);
    EXPECT_EQ(gimBefore, snapshotDir(root.host(gimDir())));
    // What the writer does under its lock.
    for (const auto& [name, value] : writtenAttrList("Ann", true))
      writeRawXattr(root.host(contactsDir(1) + "/11"), name, value);
    if (interrupted)
      kill(tool.pid(), SIGINT);
    else
      writer.reset();
    const ToolRun run = tool.wait();
    if (interrupted) {
      EXPECT_EQ(128 + SIGINT, run.status);
      EXPECT_EQ(gimBefore, snapshotDir(root.host(gimDir())));
    } else {
      EXPECT_EQ(0, run.status) << run.err;
      EXPECT_EQ((std::multiset<std::string>{"o11\tAnn", "O22\tBen"}), lineSetOf(root.readFile(gimList(2))));
    }
    EXPECT_EQ("", run.err);
  }
}

// Readers share the lock: one that meets a person file another reader is
// reading, stopped there perhaps, goes on without waiting.
TEST(TwoRunsTest, ReadersOfOnePersonFileNeverWaitForEachOther) {
  TempRoot root;
  root.makeDirs(gimDir());
  makePerson(root, contactsDir(1) + "/11", writtenAttrs("Ann", true));
  std::optional<LockHolder> reader(std::in_place, root.host(contactsDir(1) + "/11"), true);
  Child tool(toolCommand({"1", "icbm", "to", "2", "gim"}), root.dir());
  tool.release();
  // The list appears while the other reader still holds its lock, however
  // slow the run.
  for (int waited = 0; waited < 10000 && !root.exists(gimList(2)); waited += 20) pause(20);
  EXPECT_TRUE(root.exists(gimList(2))) << "the run waited for another reader";
  reader.reset();
  const ToolRun run = tool.wait();
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ("o11\tAnn\n", root.readFile(gimList(2)));
}

}  // namespace
