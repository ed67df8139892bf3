// How a failure reaches the user: the message of the form on standard
// output, and one line on standard error that says where and why.
#pragma once

#include <SupportDefs.h>

// Writes "rosterhop: ", the host path of beosPath, ": " and the system's
// reason for status, as one line on standard error.
void reportFailure(const char* beosPath, status_t status);

// Prints message on standard output, reports the failure and ends the run
// with a failure status.
[[noreturn]] void stopRun(const char* message, const char* beosPath, status_t status);
