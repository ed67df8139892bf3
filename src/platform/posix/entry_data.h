// Inside the platform layer only: what an entry holds, shared with the
// directory that sets entries as it lists them.
#pragma once

#include <string>

#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Node.h>
#include <TypeConstants.h>

struct BEntry::Data {
  std::string path;
  status_t status = B_NO_INIT;
};
