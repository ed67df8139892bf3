// Reading a directory's entries whole, or knowing that it could not be.
#pragma once

#include <Directory.h>
#include <SupportDefs.h>

#include <functional>

// Calls visit with the name of each entry of dir in turn, "." and ".." left
// out, in one pass with GetNextDirents: on Haiku's kits that is the one
// directory read that tells a failed read from the end (GetNextEntry and
// CountEntries take it for the end). Stops early where visit returns false.
// B_OK, or the status of the read that failed, after the entries read
// before it were visited.
status_t forEachEntryName(BDirectory& dir, const std::function<bool(const char* name)>& visit);
