// Every host call of a conversion is made to fail in turn, N = 1, 2, ...
// until a run goes untouched: once with call N failing alone, once with
// every call from N on failing. After each run nothing the user had is lost:
// the target is whole (old or new), every failure is told, and no record
// holds bytes that were never read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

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

struct Case {
  const char* name;
  bool fromGim;
  bool toGim;
  bool targetExists;
  bool fromThenOn;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Case> allCases() {
  static const char* names[16] = {
      "IcbmToIcbmFresh", "IcbmToIcbmFreshFrom", "IcbmToIcbmExisting", "IcbmToIcbmExistingFrom",
      "IcbmToGimFresh", "IcbmToGimFreshFrom", "IcbmToGimExisting", "IcbmToGimExistingFrom",
      "GimToIcbmFresh", "GimToIcbmFreshFrom", "GimToIcbmExisting", "GimToIcbmExistingFrom",
      "GimToGimFresh", "GimToGimFreshFrom", "GimToGimExisting", "GimToGimExistingFrom",
  };
  std::vector<Case> cases;
  for (int i = 0; i < 16; ++i)
    cases.push_back({names[i], (i & 8) != 0, (i & 4) != 0, (i & 2) != 0, (i & 1) != 0});
  return cases;
}

// Lays the source list of UIN 1 and, when wanted, an old target list of UIN 2.
void layFixture(const TempRoot& root, const Case& c) {
  laySourceList(root, c.fromGim, contacts);
  if (!c.targetExists) return;
  if (c.toGim) {
    root.writeFile(gimList(2), oldList);
    chmod(root.host(gimList(2)).c_str(), 0600);
  } else {
    layPerson(root, contactsDir(2) + "/111", writtenAttrs(oldContact.name, oldContact.notify), "stale data");
    layPerson(root, contactsDir(2) + "/999", writtenAttrs(strangerContact.name, strangerContact.notify));
  }
}

class FaultLoopTest : public ::testing::TestWithParam<Case> {};

TEST_P(FaultLoopTest, NothingIsLostWhicheverCallFails) {
  const Case& c = GetParam();
  const Conversion conversion{c.fromGim, c.toGim, contacts};
  std::vector<std::string> args = conversionArgs(conversion);

  // The untouched run of the plain tool is what the loop must end with.
  TempRoot plainRoot(false);
  layFixture(plainRoot, c);
  ToolRun reference = runTool(args, plainRoot.dir());
  ASSERT_EQ(0, reference.status) << reference.out;
  const WholeRun whole{takeSnapshot(plainRoot), reference.out};

  long faults = 0;
  for (long n = 1;; ++n) {
    ASSERT_LT(n, 1000) << "the run never went untouched";
    TempRoot root(false);
    layFixture(root, c);
    Snapshot before = takeSnapshot(root);
    std::string log = root.dir() + "/fired.log";
    std::string fault = "ROSTERHOP_FAULT=any:" + std::to_string(n) + (c.fromThenOn ? ":from" : "");
    ToolRun run = runTool(args, root.dir(), {fault, "ROSTERHOP_FAULT_LOG=" + log}, ROSTERHOP_FAULTY_BINARY);
    // The log is there once a fault has fired.
    std::vector<std::string> fired = linesOf(root.exists("/fired.log") ? root.readFile("/fired.log") : "");
    std::string firedCalls;
    for (const std::string& line : fired) firedCalls += " " + line.substr(line.find(' ') + 1);
    SCOPED_TRACE(fault + ", fired:" + firedCalls + "\n" + run.out);
    Faults suffered;
    suffered.any = !fired.empty();
    // A removal fails at its unlink, or at the look at the directory that
    // holds the file, which it starts with.
    suffered.removalFailed = [&](const std::string& dir, const std::string& entry) {
      return std::any_of(fired.begin(), fired.end(), [&](const std::string& line) {
        return line == "fired unlink " + entry || line == "fired stat " + dir;
      });
    };
    checkNothingLost(conversion, run, before, takeSnapshot(root), whole, suffered);
    if (HasFatalFailure()) return;
    if (fired.empty()) {
      EXPECT_EQ(reference.out, run.out);
      break;
    }
    ++faults;
  }
  std::printf("%s: %ld runs with injected faults, nothing lost\n", c.name, faults);
}

INSTANTIATE_TEST_SUITE_P(Directions, FaultLoopTest, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
