/*
 * Reads a directory in batches of raw records and hands their names to a callback.
 */
#include "run/listing.h"

#include <dirent.h>

#include <cstring>

status_t forEachEntryName(BDirectory& dir, const std::function<bool(const char* name)>& visit) {
  alignas(dirent) char records[16384];
  for (;;) {
    int32 count = dir.GetNextDirents(reinterpret_cast<dirent*>(records), sizeof records);
    if (count < 0) return count;
    if (count == 0) return B_OK;
    const char* at = records;
    for (int32 n = 0; n < count; ++n) {
      const dirent* record = reinterpret_cast<const dirent*>(at);
      // Records vary in length, so d_reclen gives the step; it is taken before the continue below
      // can skip it.
      at += record->d_reclen;
      const char* name = record->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      if (!visit(name)) return B_OK;
    }
  }
}
