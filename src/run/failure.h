// How a run ends: a failure's message on standard output, one line on
// standard error that says where and why, and the exit status, or the
// interrupt that came.
#pragma once

#include <SupportDefs.h>

// Writes "rosterhop: ", the host path of beosPath, ": " and the system's
// reason for status, as one line on standard error.
void reportFailure(const char* beosPath, status_t status);

// Ends the run with status, or, when an interrupt has come, as that signal
// ends a process, so that the caller sees the run interrupted whatever its
// status would have been. What was printed is flushed first; a standard
// output that cannot take it has closed, which counts as SIGPIPE.
[[noreturn]] void endRun(int status);

// Prints message on standard output, reports the failure and ends the run
// with a failure status.
[[noreturn]] void stopRun(const char* message, const char* beosPath, status_t status);
