// Runs the real binary as a process and captures what it says.
#pragma once

#include <string>
#include <vector>

#include "support/kit_child.h"

struct ToolRun {
  std::string out;  // standard output, whole
  std::string err;  // standard error, whole
  int status;       // exit status, or 128 + the signal that ended it
};

// Runs the build with args (the program name is added) under the BeOS root
// root; env holds further NAME=value settings. Standard input is empty.
ToolRun runTool(const std::vector<std::string>& args, const std::string& root,
                const std::vector<std::string>& env = {}, const ToolBuild& build = ROSTERHOP_BINARY);

// The output of a run that stopped at once with the usage text.
extern const char usageText[];
