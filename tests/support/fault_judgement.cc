#include "support/fault_judgement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>
#include <regex>

#include "support/files.h"
#include "support/paths.h"
#include "support/stopped_runs.h"

namespace {

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

const EntryState* find(const std::map<std::string, EntryState>& entries, const std::string& name) {
  auto it = entries.find(name);
  return it == entries.end() ? nullptr : &it->second;
}

// Entries of a directory that were not there before and are none of those a
// run may add: stray, unless their own removal was made to fail, or the run
// said on standard error where a file it could not remove stays.
void checkNothingStray(const std::string& dir, const std::set<std::string>& before, const std::set<std::string>& after,
                       const std::set<std::string>& added, const Faults& faults, const std::string& err) {
  std::string leaf = dir.substr(dir.rfind('/') + 1);
  for (const std::string& entry : after) {
    if (before.count(entry) || added.count(entry) || faults.removalFailed(leaf, entry)) continue;
    if (contains(err, (dir + "/" + entry + ": ").c_str())) continue;
    ADD_FAILURE() << "left behind in " << dir << ", and not said: " << entry;
  }
}

std::set<std::string> namesOf(const std::map<std::string, EntryState>& entries) {
  std::set<std::string> names;
  for (const auto& [name, state] : entries) names.insert(name);
  return names;
}

// The Gim-ICQ target: the old list, bits and attributes and all, or the new
// one.
struct List {
  bool exists;
  EntryState state;
  mode_t bits;
  bool operator==(const List& other) const {
    return exists == other.exists && (!exists || (state == other.state && bits == other.bits));
  }
};

List targetList(const Snapshot& s) {
  const EntryState* list = find(s.gimDir, "user-2");
  return {list != nullptr, list ? *list : EntryState{}, s.targetListBits};
}

// Every person file of the target is as it was or as the run writes it: a
// new one whole or absent, an existing one with its data, all of its
// attributes as they were or as written (each on its own, where the calls
// that put it back failed too). Nothing that was there goes, and nothing
// comes that the run would not write.
void checkPersonFiles(const Snapshot& before, const Snapshot& after, const Snapshot& whole, const Faults& faults) {
  std::set<std::string> names = namesOf(before.targetContacts);
  for (const auto& [name, state] : after.targetContacts) names.insert(name);
  for (const std::string& name : names) {
    const EntryState* was = find(before.targetContacts, name);
    const EntryState* is = find(after.targetContacts, name);
    const EntryState* written = find(whole.targetContacts, name);
    if (!is) {
      EXPECT_FALSE(was) << "person file " << name << " lost";
      continue;
    }
    if (!was) {
      EXPECT_TRUE(written && *is == *written) << "new person file " << name << " not whole, or none the run writes";
      continue;
    }
    EXPECT_EQ(was->data, is->data) << "person file " << name << " lost its data";
    // One the run does not write stays as it was.
    const EntryState& wanted = written ? *written : *was;
    if (faults.fromThenOn) {
      EXPECT_TRUE(eachAttributeOldOrNew(*was, *is, wanted))
          << "an attribute of person file " << name << " neither as it was nor as written";
    } else {
      EXPECT_TRUE(*is == *was || *is == wanted) << "person file " << name << " neither as it was nor as written";
    }
  }
}

// Whether the run did all its work and failed only to sync it: its output
// is the whole run's, and its last line on standard error names the
// target's directory (the list's, or the contacts directory) with a reason a
// sync gives. Any line before it names a file left behind.
bool failedOnlyToSync(const Conversion& c, const ProcessRun& run, const WholeRun& whole) {
  if (run.status != 1 || run.out != whole.out) return false;
  const std::vector<std::string> lines = linesOf(run.err);
  const std::regex syncFailure(
      "rosterhop: /.*" + std::string(c.toGim ? gimDir() : contactsDir(2)) +
      ": sync: (Input/output error|No space left on device|Disk quota exceeded|Too many open files)");
  return !lines.empty() && std::regex_match(lines.back(), syncFailure);
}

const Contact* sourceContact(const Conversion& c, int32_t uin) {
  for (const Contact& contact : c.source)
    if (contact.uin == uin) return &contact;
  return nullptr;
}

// The summary lines of a reader and a writer: what they counted.
std::vector<std::string> summaryOf(const std::string& out) {
  std::vector<std::string> lines;
  for (const std::string& line : linesOf(out))
    if (line.rfind("Read ", 0) == 0 || line.rfind("Wrote ", 0) == 0) lines.push_back(line);
  return lines;
}

// What standard output says of an ICBM target: every source contact is
// written whole and counted, or reported by its UIN.
void checkIcbmReport(const Conversion& c, const ProcessRun& run, const Snapshot& after, const WholeRun& wholeRun) {
  const Snapshot& whole = wholeRun.after;
  std::smatch m;
  if (!std::regex_search(run.out, m, std::regex("\nWrote (\\d+) contacts\n"))) {
    EXPECT_EQ(1, run.status) << "no contact walked, yet success reported";
    return;
  }
  size_t wrote = std::stoul(m[1]);
  std::set<int32_t> reported;
  std::regex error("Error writing contact (-?\\d+)\\.\n");
  for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), error); it != std::sregex_iterator(); ++it) {
    int32_t uin = std::stoi((*it)[1]);
    EXPECT_TRUE(sourceContact(c, uin)) << "reported a UIN never read: " << uin;
    EXPECT_TRUE(reported.insert(uin).second) << "reported twice: " << uin;
  }
  if (!failedOnlyToSync(c, run, wholeRun)) {
    EXPECT_EQ(reported.empty() ? 0 : 1, run.status);
  }
  // Counts that do not add up have said all there is to say.
  ASSERT_EQ(c.source.size(), wrote + reported.size()) << "a source contact neither written nor reported";
  for (const Contact& contact : c.source) {
    if (reported.count(contact.uin)) continue;
    std::string name = std::to_string(contact.uin);
    const EntryState* is = find(after.targetContacts, name);
    const EntryState* written = find(whole.targetContacts, name);
    EXPECT_TRUE(is && written && *is == *written) << "contact " << name << " counted as written but not whole";
  }
}

}  // namespace

std::string Direction::name() const {
  return std::string(fromGim ? "Gim" : "Icbm") + "To" + (toGim ? "Gim" : "Icbm") +
         (targetExists ? "Existing" : "Fresh");
}

void PrintTo(const Direction& d, std::ostream* os) { *os << d.name(); }

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

std::vector<FaultCase> everyFaultCase(const char* once, const char* fromThenOn) {
  std::vector<FaultCase> cases;
  for (int i = 0; i < 16; ++i) {
    Direction d{(i & 8) != 0, (i & 4) != 0, (i & 2) != 0};
    bool from = (i & 1) != 0;
    cases.push_back({d, from, d.name() + (from ? fromThenOn : once)});
  }
  return cases;
}

std::vector<std::string> conversionArgs(const Direction& d) {
  return {"1", d.fromGim ? "gim" : "icbm", "to", "2", d.toGim ? "gim" : "icbm"};
}

void writeOldList(const TempRoot& root, const std::string& text) {
  using namespace std::string_literals;
  root.writeFile(gimList(2), text);
  writeRawXattr(root.host(gimList(2)), xattrOf("BEOS:TYPE"), typedMimeString("text/plain\0"s));
  chmod(root.host(gimList(2)).c_str(), 0600);
}

Snapshot takeSnapshot(const TempRoot& root) {
  Snapshot s;
  s.gimDir = snapshotDir(root.host(gimDir()));
  if (s.gimDir.count("user-2")) s.targetListBits = permissionsOf(root.host(gimList(2)));
  s.sourceContacts = snapshotDir(root.host(contactsDir(1)));
  s.targetContacts = snapshotDir(root.host(contactsDir(2)));
  if (root.exists(settingsDir(2))) s.targetSettings = entriesOf(root.host(settingsDir(2)));
  return s;
}

void checkNothingLost(const Conversion& c, const ProcessRun& run, const Snapshot& before, const Snapshot& after,
                      const WholeRun& whole, const Faults& faults) {
  // A standard output that did not take all it was given is said last, once
  // the conversion is done; every other failure says where and why, in one
  // line each.
  std::vector<std::string> lines = linesOf(run.err);
  const bool outFailed =
      faults.outLost && !lines.empty() && std::regex_match(lines.back(), std::regex("rosterhop: standard output: .+"));
  if (outFailed) lines.pop_back();
  for (const std::string& line : lines)
    EXPECT_TRUE(std::regex_match(line, std::regex("rosterhop: /.*: .+"))) << "on standard error: " << line;
  ASSERT_TRUE(run.status == 0 || run.status == 1) << "ended by a signal or odd status " << run.status;
  if (outFailed) {
    EXPECT_EQ(1, run.status) << "a standard output that failed, yet success reported";
  }
  if (!faults.any) {
    EXPECT_EQ("", run.err);
    EXPECT_EQ(0, run.status);
  }
  if (run.status != 0 && !faults.errLost) {
    EXPECT_NE("", run.err) << "a failure that says nothing of why";
  }

  // The source is never changed.
  if (c.fromGim) {
    const EntryState* was = find(before.gimDir, "user-1");
    const EntryState* is = find(after.gimDir, "user-1");
    EXPECT_TRUE(was && is && *was == *is) << "the source list changed";
  } else {
    EXPECT_TRUE(before.sourceContacts == after.sourceContacts) << "the source's person files changed";
  }

  // Nothing is left beside the lists or the contacts directory that was not
  // there before, but the target itself.
  checkNothingStray(gimDir(), namesOf(before.gimDir), namesOf(after.gimDir),
                    c.toGim ? std::set<std::string>{"user-2"} : std::set<std::string>{}, faults, run.err);
  checkNothingStray(settingsDir(2), before.targetSettings, after.targetSettings, {"contacts"}, faults, run.err);

  // Success only with the whole conversion, and a failure to sync only once
  // all of it is written.
  if (run.status == 0 || failedOnlyToSync(c, run, whole) || (outFailed && lines.empty())) {
    if (c.toGim) {
      EXPECT_TRUE(targetList(after) == targetList(whole.after)) << "success reported, but the list is not the new one";
    } else {
      EXPECT_TRUE(after.targetContacts == whole.after.targetContacts)
          << "success reported, but the person files are not those of a whole run";
    }
    if (!faults.outLost) {
      EXPECT_EQ(summaryOf(whole.out), summaryOf(run.out)) << "success reported, but not all counted";
    }
  }

  // A run that stopped before writing leaves the target as it was.
  bool readFailed =
      contains(run.out, "Error opening contact list.\n") || contains(run.out, "Error reading contact list.\n");
  if (!faults.outLost && (readFailed || !contains(run.out, "Initialising writing"))) {
    EXPECT_EQ(1, run.status) << "the run stopped before writing, yet reported success";
    EXPECT_TRUE(targetList(before) == targetList(after)) << "the list changed";
    EXPECT_TRUE(before.targetContacts == after.targetContacts) << "the person files changed";
  }

  if (c.toGim) {
    List is = targetList(after);
    EXPECT_TRUE(is == targetList(before) || is == targetList(whole.after)) << "list neither old nor new:\n"
                                                                           << is.state.data;
    if (run.status != 0 && !faults.outLost && !failedOnlyToSync(c, run, whole)) {
      EXPECT_TRUE(contains(run.out, "Error")) << "failure status without a message";
    }
    return;
  }
  checkPersonFiles(before, after, whole.after, faults);
  if (!faults.outLost) checkIcbmReport(c, run, after, whole);
}
