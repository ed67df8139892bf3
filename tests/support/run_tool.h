// Runs the real binary as a process and captures what it says.
#pragma once

#include <string>
#include <vector>

#include "support/kit_child.h"
#include "support/process.h"

using ToolRun = ProcessRun;

// The command line that runs the build with args (the program name is added),
// under a program to run the tool by (buildCommand).
std::vector<std::string> toolCommand(const std::vector<std::string>& args, const ToolBuild& build = ROSTERHOP_BINARY,
                                     const std::vector<std::string>& under = {});

// Runs the build with args under the BeOS root root; env holds further
// NAME=value settings, under a program to run the tool by (buildCommand).
ToolRun runTool(const std::vector<std::string>& args, const std::string& root, const std::vector<std::string>& env = {},
                const ToolBuild& build = ROSTERHOP_BINARY, const std::vector<std::string>& under = {});

// strace over the tool's run, system calls made to fail or to wait as
// injection says ("flock:error=ENOLCK", "fsync:delay_enter=20000"): a program
// to run the tool by, on either build. LeakSanitizer cannot work under a
// tracer, so a sanitized tool runs without it.
std::vector<std::string> straceInjecting(const std::string& injection);

// The output of a run that stopped at once with the usage text.
extern const char usageText[];
