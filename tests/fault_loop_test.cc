// Every host call of a conversion is made to fail in turn, N = 1, 2, ...
// until a run goes untouched: once with call N failing alone, once with
// every call from N on failing. After each run nothing the user had is lost:
// the target is whole (old or new), every failure is told, and no record
// holds bytes that were never read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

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
  root.makeDirs(gimDir());
  if (c.fromGim) {
    root.writeFile(gimList(1), gimListText(contacts));
  } else {
    for (const Contact& contact : contacts)
      layPerson(root, contactsDir(1) + "/" + std::to_string(contact.uin),
                writtenAttrs(contact.name, contact.notify));
  }
  if (!c.targetExists) return;
  if (c.toGim) {
    root.writeFile(gimList(2), oldList);
    chmod(root.host(gimList(2)).c_str(), 0600);
  } else {
    layPerson(root, contactsDir(2) + "/111", writtenAttrs(oldContact.name, oldContact.notify), "stale data");
    layPerson(root, contactsDir(2) + "/999", writtenAttrs(strangerContact.name, strangerContact.notify));
  }
}

// What a target holds after a run: the list's bytes or the person files.
struct Target {
  bool listExists = false;
  std::string list;
  std::map<std::string, EntryState> persons;
  std::set<std::string> gimDirEntries;
};

Target readTarget(const TempRoot& root, const Case& c) {
  Target t;
  if (c.toGim) {
    t.listExists = root.exists(gimList(2));
    if (t.listExists) t.list = root.readFile(gimList(2));
  } else {
    t.persons = snapshotDir(root.host(contactsDir(2)));
  }
  t.gimDirEntries = entriesOf(root.host(gimDir()));
  return t;
}

const Contact* sourceContact(int32_t uin) {
  for (const Contact& c : contacts)
    if (c.uin == uin) return &c;
  return nullptr;
}

// A Gim-ICQ list holding every source contact once, in any order for an
// ICBM source (whose order is the directory's).
bool isNewList(const std::string& text, const Case& c) {
  std::vector<Contact> got;
  if (!parseGimList(text, &got) || got.size() != contacts.size()) return false;
  std::set<int32_t> seen;
  for (const Contact& g : got) {
    const Contact* want = sourceContact(g.uin);
    if (!want || !seen.insert(g.uin).second || !(g == *want)) return false;
  }
  return !c.fromGim || text == gimListText(contacts);
}

// A person file as the ICBM writer leaves it for a contact that came from
// the source: the data it held before (none when new), with the four
// attributes exactly.
bool isWrittenPerson(const EntryState& state, const std::string& dataBefore, const Contact& want) {
  return state.data == dataBefore && state.xattrs == writtenAttrs(want.name, want.notify);
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

class FaultLoopTest : public ::testing::TestWithParam<Case> {};

// Judges one run: whatever failed, the target is whole and the outcome told.
void checkNothingLost(const Case& c, const ToolRun& run, const Target& before, const Target& after,
                      const std::vector<std::string>& fired) {
  const bool untouched = fired.empty();
  // Every failure says where and why, in one line each.
  for (const std::string& line : linesOf(run.err))
    EXPECT_TRUE(std::regex_match(line, std::regex("rosterhop: /.*: .+"))) << "on standard error: " << line;
  if (untouched) {
    EXPECT_EQ("", run.err);
  }
  if (run.status != 0) {
    EXPECT_NE("", run.err) << "a failure that says nothing of why";
  }
  ASSERT_TRUE(run.status == 0 || run.status == 1) << "ended by a signal or odd status " << run.status;
  if (untouched) {
    EXPECT_EQ(0, run.status);
  }

  // A source that could not be read leaves the target as it was.
  bool readFailed = contains(run.out, "Error opening contact list.\n") ||
                    contains(run.out, "Error reading contact list.\n");
  if (readFailed || !contains(run.out, "Initialising writing")) {
    EXPECT_EQ(1, run.status) << "the run stopped before writing, yet reported success";
    EXPECT_EQ(before.listExists, after.listExists);
    EXPECT_EQ(before.list, after.list);
    EXPECT_EQ(before.persons, after.persons);
    EXPECT_EQ(before.gimDirEntries, after.gimDirEntries);
    return;
  }

  // No temporary file is left beside the lists, unless its removal was among
  // the calls that failed: the unlink, or the look at the directory that
  // names it which a removal starts with.
  std::set<std::string> lists = before.gimDirEntries;
  lists.insert("user-2");
  for (const std::string& entry : after.gimDirEntries) {
    if (lists.count(entry)) continue;
    bool removalFailed = std::any_of(fired.begin(), fired.end(), [&](const std::string& line) {
      return line == "fired unlink " + entry || line == "fired stat GimICQ";
    });
    EXPECT_TRUE(removalFailed) << "left behind: " << entry;
  }

  if (c.toGim) {
    bool isOld = after.listExists == before.listExists && after.list == before.list;
    bool isNew = after.listExists && isNewList(after.list, c);
    EXPECT_TRUE(isOld || isNew) << "list neither old nor new:\n" << after.list;
    if (run.status == 0) {
      EXPECT_TRUE(isNew) << "success reported, but the list is not the new one";
    } else {
      EXPECT_TRUE(contains(run.out, "Error")) << "failure status without a message";
    }
    return;
  }

  // ICBM target: every contact is either written whole and counted, or
  // reported by its UIN; the stranger's person file is never touched.
  EXPECT_EQ(before.persons.count("999"), after.persons.count("999"));
  if (before.persons.count("999")) {
    EXPECT_TRUE(before.persons.at("999") == after.persons.at("999")) << "the stranger's person file changed";
  }
  std::smatch m;
  if (!std::regex_search(run.out, m, std::regex("\nWrote (\\d+) contacts\n"))) {
    EXPECT_EQ(1, run.status) << "no contact walked, yet success reported";
    return;
  }
  int wrote = std::stoi(m[1]);
  std::set<int32_t> reported;
  std::regex error("Error writing contact (-?\\d+)\\.\n");
  for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), error); it != std::sregex_iterator(); ++it) {
    int32_t uin = std::stoi((*it)[1]);
    EXPECT_TRUE(sourceContact(uin)) << "reported a UIN never read: " << uin;
    EXPECT_TRUE(reported.insert(uin).second) << "reported twice: " << uin;
  }
  EXPECT_EQ(contacts.size(), wrote + reported.size()) << "a source contact neither written nor reported";
  EXPECT_EQ(reported.empty() ? 0 : 1, run.status);
  for (const Contact& want : contacts) {
    if (reported.count(want.uin)) continue;
    auto it = after.persons.find(std::to_string(want.uin));
    auto old = before.persons.find(std::to_string(want.uin));
    std::string dataBefore = old == before.persons.end() ? "" : old->second.data;
    EXPECT_TRUE(it != after.persons.end() && isWrittenPerson(it->second, dataBefore, want))
        << "contact " << want.uin << " counted as written but not whole";
  }
}

TEST_P(FaultLoopTest, NothingIsLostWhicheverCallFails) {
  const Case& c = GetParam();
  std::vector<std::string> args = {"1", c.fromGim ? "gim" : "icbm", "to", "2", c.toGim ? "gim" : "icbm"};

  // The untouched run of the plain tool is what the loop must end with.
  TempRoot plainRoot(false);
  layFixture(plainRoot, c);
  ToolRun reference = runTool(args, plainRoot.dir());
  ASSERT_EQ(0, reference.status) << reference.out;

  long faults = 0;
  for (long n = 1;; ++n) {
    ASSERT_LT(n, 1000) << "the run never went untouched";
    TempRoot root(false);
    layFixture(root, c);
    Target before = readTarget(root, c);
    std::string log = root.dir() + "/fired.log";
    std::string fault = "ROSTERHOP_FAULT=any:" + std::to_string(n) + (c.fromThenOn ? ":from" : "");
    ToolRun run = runTool(args, root.dir(), {fault, "ROSTERHOP_FAULT_LOG=" + log}, ROSTERHOP_FAULTY_BINARY);
    // The log is there once a fault has fired.
    std::vector<std::string> fired = linesOf(root.exists("/fired.log") ? root.readFile("/fired.log") : "");
    std::string firedCalls;
    for (const std::string& line : fired) firedCalls += " " + line.substr(line.find(' ') + 1);
    SCOPED_TRACE(fault + ", fired:" + firedCalls + "\n" + run.out);
    checkNothingLost(c, run, before, readTarget(root, c), fired);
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
