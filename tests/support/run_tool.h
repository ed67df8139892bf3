// Runs the real binary as a process and captures what it says.
#pragma once

#include <string>
#include <vector>

#include "support/process.h"

using ToolRun = ProcessRun;

// The command line that runs binary with args (the program name is added).
std::vector<std::string> toolCommand(const std::vector<std::string>& args, const char* binary = ROSTERHOP_BINARY);

// Runs binary with args under the BeOS root root; env holds further
// NAME=value settings.
ToolRun runTool(const std::vector<std::string>& args, const std::string& root,
                const std::vector<std::string>& env = {}, const char* binary = ROSTERHOP_BINARY);

// The output of a run that stopped at once with the usage text.
extern const char usageText[];
