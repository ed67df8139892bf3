// Every host call of a conversion is made to fail in turn, N = 1, 2, ...
// until a run goes untouched: once with call N failing alone, once with
// every call from N on failing. After each run nothing the user had is lost:
// the target is whole (old or new), every failure is told, and no record
// holds bytes that were never read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/call_loop.h"
#include "support/fault_judgement.h"
#include "support/forms.h"
#include "support/run_tool.h"
#include "support/temp_root.h"

namespace {

const std::vector<Contact> contacts = {
    {111, "Alice", 1},
    {222, "Bob", 0},
    {333, "Carol \xc3\xa7", 1},
};
const char oldList[] = "O999\tOld friend\n";
const Contact oldContact = {111, "Old Alice", 0};
const Contact strangerContact = {999, "Stranger", 1};

// Lays the source list of UIN 1 and, when wanted, an old target list of UIN 2.
void makeFixture(const TempRoot& root, const Direction& d) {
  writeSourceList(root, d.fromGim, contacts);
  if (!d.targetExists) return;
  if (d.toGim) {
    writeOldList(root, oldList);
  } else {
    makePerson(root, contactsDir(2) + "/111", writtenAttrs(oldContact.name, oldContact.notify), "stale data");
    makePerson(root, contactsDir(2) + "/999", writtenAttrs(strangerContact.name, strangerContact.notify));
  }
}

class FaultLoopTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultLoopTest, NothingIsLostWhicheverCallFails) {
  const auto& [direction, fromThenOn, name] = GetParam();
  const Conversion conversion{direction, contacts};

  // The untouched run of the plain tool is what the loop must end with.
  TempRoot plainRoot(false);
  makeFixture(plainRoot, direction);
  ToolRun reference = runTool(conversionArgs(direction), plainRoot.dir());
  ASSERT_EQ(0, reference.status) << reference.out;
  const WholeRun whole{takeSnapshot(plainRoot), reference.out};

  CallLoop loop{conversionArgs(direction), {fromThenOn ? AtCall::FailFromThenOn : AtCall::Fail}};
  Snapshot before;
  loop.prepare = [&](const TempRoot& root) {
    makeFixture(root, direction);
    before = takeSnapshot(root);
  };
  loop.judge = [&](const CallRun& r) {
    Faults suffered;
    suffered.any = !r.fired.empty();
    suffered.fromThenOn = fromThenOn;
    // A removal fails at its unlink, or at the stat of the directory that
    // holds the file, which it starts with.
    suffered.removalFailed = [&](const std::string& dir, const std::string& entry) {
      return std::any_of(r.fired.begin(), r.fired.end(), [&](const FiredCall& fired) {
        return (fired.call == "unlink" && fired.leaf == entry) || (fired.call == "stat" && fired.leaf == dir);
      });
    };
    checkNothingLost(conversion, r.run, before, takeSnapshot(r.root), whole, suffered);
    if (r.fired.empty()) {
      EXPECT_EQ(reference.out, r.run.out);
    }
  };
  size_t faults = touchEachCall(loop).size();
  std::printf("%s: %zu runs with injected faults, nothing lost\n", name.c_str(), faults);
}

INSTANTIATE_TEST_SUITE_P(Directions, FaultLoopTest, ::testing::ValuesIn(everyFaultCase("", "From")),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

}  // namespace
