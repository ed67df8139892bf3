/*
 * Judges a stopped writer by replaying the contacts in order against the snapshots taken before
 * and after. Files found whole are counted until the first that is not; from there each must be as
 * it was, save that a kill may leave that first one mixed. The replay also builds the expected
 * directory, which a final comparison uses to find entries that appeared, vanished or changed.
 */
#include "support/stopped_runs.h"

bool eachAttributeOldOrNew(const EntryState& old, const EntryState& now, const EntryState& whole) {
  if (now.data != old.data) return false;
  // The union of both name sets, so an attribute that was removed is checked as well as one that
  // was added.
  Attrs names = old.xattrs;
  names.insert(now.xattrs.begin(), now.xattrs.end());
  for (const auto& attribute : names) {
    // Not a structured binding: C++17 lets no lambda capture one, and clang holds to that.
    const std::string& name = attribute.first;
    auto in = [&](const Attrs& attrs) -> const std::string* {
      auto it = attrs.find(name);
      return it == attrs.end() ? nullptr : &it->second;
    };
    const std::string *was = in(old.xattrs), *is = in(now.xattrs), *wanted = in(whole.xattrs);
    // Null means the attribute is absent, and two absences count as equal.
    auto same = [](const std::string* a, const std::string* b) { return a ? b && *a == *b : !b; };
    bool asItWas = same(is, was);
    bool asWritten = same(is, wanted);
    if (!asItWas && !asWritten) return false;
  }
  return true;
}

EntryState writtenPerson(const EntryState* old, const Contact& contact) {
  EntryState made;
  // Data and attributes the writer does not set carry over from the old file.
  if (old) made = *old;
  for (const auto& [name, value] : writtenAttrs(contact.name, contact.notify != 0)) made.xattrs[name] = value;
  return made;
}

std::string judgeStoppedWriter(const PersonFiles& before, const PersonFiles& after, const std::vector<Contact>& written,
                               Stop stop, size_t* wrote) {
  // Starts as the old directory, so entries no contact names are held to their old state.
  PersonFiles expected = before;
  if (wrote) *wrote = 0;
  bool stopped = false;  // past the contact in progress
  for (const Contact& contact : written) {
    const std::string name = std::to_string(contact.uin);
    auto old = before.find(name);
    const EntryState* was = old == before.end() ? nullptr : &old->second;
    auto now = after.find(name);
    const EntryState whole = writtenPerson(was, contact);
    bool isWhole = now != after.end() && now->second == whole;
    bool asItWas = was ? now != after.end() && now->second == *was : now == after.end();
    // With A, B and C written and only A whole, A counts, B sets stopped, and C must be unchanged:
    // a whole new C after that gap is an error.
    if (!stopped && isWhole) {
      expected[name] = whole;
      if (wrote) ++*wrote;
      continue;
    }
    if (!stopped) {
      stopped = true;
      // The one in progress: a kill may leave an existing file part written.
      if (stop == Stop::Killed && was && now != after.end() && eachAttributeOldOrNew(*was, now->second, whole)) {
        expected[name] = now->second;
        continue;
      }
    }
    if (!asItWas) return "person file " + name + " is neither as it was nor whole new where it may be";
  }
  for (const auto& [name, state] : after)
    if (!expected.count(name)) return "an entry that was not there: " + name;
  for (const auto& [name, state] : expected) {
    auto now = after.find(name);
    if (now == after.end()) return "an entry is gone: " + name;
    if (!(now->second == state)) return "an entry changed that no contact names: " + name;
  }
  return "";
}
