// How the fault loops judge one run of the tool that was made to fail
// somewhere: whatever failed, nothing the user had is lost, every failure is
// told, and nothing stray is left. Every loop converts UIN 1's list into
// UIN 2's. The checks are GoogleTest expectations.
#pragma once

#include <sys/types.h>

#include <functional>
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/forms.h"
#include "support/process.h"
#include "support/temp_root.h"

// A loop's direction: the forms on either side, and whether the target
// holds contacts of its own before the run.
struct Direction {
  bool fromGim;
  bool toGim;
  bool targetExists;
  // "GimToIcbmExisting", "IcbmToGimFresh", ...
  std::string name() const;
};
void PrintTo(const Direction& d, std::ostream* os);

// A fault loop's row: a direction, and whether each fault goes on from its
// call; named for both.
struct FaultCase {
  Direction direction;
  bool fromThenOn;
  std::string name;
};
void PrintTo(const FaultCase& c, std::ostream* os);
// Every direction, from IcbmToIcbmFresh to GimToGimExisting, each fault once
// and from then on: named by the direction, then once or fromThenOn.
std::vector<FaultCase> everyFaultCase(const char* once, const char* fromThenOn);

// One conversion: its direction and the contacts the source holds.
struct Conversion : Direction {
  std::vector<Contact> source;
};

// The command line of a conversion.
std::vector<std::string> conversionArgs(const Direction& d);

// Lays UIN 2's old Gim-ICQ list holding text, with private bits and a type
// attribute, which the new list is to carry too.
void writeOldList(const TempRoot& root, const std::string& text);

// What a run may touch below a root, and what it must not.
struct Snapshot {
  std::map<std::string, EntryState> gimDir;  // the lists and whatever lies beside them
  mode_t targetListBits = 0;                 // user-2's, when it is there
  std::map<std::string, EntryState> sourceContacts;
  std::map<std::string, EntryState> targetContacts;
  std::set<std::string> targetSettings;  // what the target's settings directory holds
};
Snapshot takeSnapshot(const TempRoot& root);

// What an unfaulted run of the same conversion gave.
struct WholeRun {
  Snapshot after;
  std::string out;
};

// What a run was made to suffer, as far as the judgement needs to know.
struct Faults {
  bool any = false;  // whether any call was made to fail at all
  // Whether every call from the first failed on fails too: an existing
  // person file that is then put back may stay part written.
  bool fromThenOn = false;
  // Whether a call that removes entry from the directory dir (its name) was
  // among them: the entry may then be left behind.
  std::function<bool(const std::string& dir, const std::string& entry)> removalFailed =
      [](const std::string&, const std::string&) { return false; };
  // Whether a write of the tool's own standard output or error failed: what
  // it says there is then not all it meant to.
  bool outLost = false;
  bool errLost = false;
};

// Judges one run of c from before to after against the unfaulted run.
void checkNothingLost(const Conversion& c, const ProcessRun& run, const Snapshot& before, const Snapshot& after,
                      const WholeRun& whole, const Faults& faults);
