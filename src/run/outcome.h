// How a reader or a writer ends, for main to end the run by, and the one
// line on standard error that says where and why something failed.
#pragma once

#include <String.h>
#include <SupportDefs.h>

// What failed: the BeOS path concerned and the system's status for it. A
// status of B_OK is no failure.
struct Failure {
  BString path;
  status_t status = B_OK;

  explicit operator bool() const { return status != B_OK; }
};

// How a reader or a writer ended.
struct [[nodiscard]] Outcome {
  enum Kind {
    Done,
    // Stopped: its message is on standard output already, and main writes
    // the standard error line of failure.
    Failed,
    // Went on to the end, but some contacts were not written; each said why
    // where it failed.
    ContactsFailed,
    // Stopped for an interrupt, where no file was half written.
    Interrupted,
  };
  Kind kind = Done;
  Failure failure;  // for Failed
};

// Prints message on standard output and gives the outcome of a run stopped
// by failure. A status of B_INTERRUPTED says the work stopped for an
// interrupt: the outcome is then Interrupted, and nothing is printed.
Outcome failedWith(const char* message, const Failure& failure);

// Writes "rosterhop: ", the host path of beosPath, ": " and the system's
// reason for status, as one line on standard error.
void reportFailure(const char* beosPath, status_t status);
inline void reportFailure(const Failure& failure) { reportFailure(failure.path.String(), failure.status); }
