#pragma once

#include <Directory.h>
#include <SupportDefs.h>

#include <functional>

// Calls visit with each entry's name but "." and "..", until it returns false:
// B_OK, or the status of the read that failed. GetNextDirents is the one read
// of Haiku's kits that tells a failure from the end (GetNextEntry and
// CountEntries take it for the end).
status_t forEachEntryName(BDirectory& dir, const std::function<bool(const char* name)>& visit);
