// What a run that was interrupted or killed part way may leave, judged on
// the files themselves.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/forms.h"

// A contacts directory's person files, as snapshotDir gives them.
using PersonFiles = std::map<std::string, EntryState>;

// How much of the person file in progress a stopped run may leave.
enum class Stop {
  Interrupted,  // whole old, or whole new: the file in progress was finished
  Killed,       // a new file absent or whole; an existing one's attributes each old or new
};

// Whether after is what a writer of written (in this order, distinct UINs)
// may leave in a contacts directory that held before, when stopped: the
// first contacts written whole, then perhaps the one in progress, the rest
// and every other entry as they were. What is wrong, or "" when nothing is;
// wrote, when not null, is set to the number of contacts written whole.
std::string judgeStoppedWriter(const PersonFiles& before, const PersonFiles& after, const std::vector<Contact>& written,
                               Stop stop, size_t* wrote = nullptr);

// The person file the writer makes of contact from what was at its name
// (null: nothing).
EntryState writtenPerson(const EntryState* old, const Contact& contact);

// Whether now, the person file old once was, keeps old's data, and each of
// its attributes is as it was or as in written.
bool eachAttributeOldOrNew(const EntryState& old, const EntryState& now, const EntryState& written);
