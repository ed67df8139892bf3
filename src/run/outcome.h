// How a reader or a writer ends, for main to end the run by, and the one
// line on standard error that says where and why something failed.
#pragma once

#include <String.h>
#include <SupportDefs.h>

// What failed, as a BeOS path and a status (B_OK is no failure). reason says
// in the tool's words what was found where the system's would mislead; step
// names the part of the work ("sync") where the path alone would not tell.
struct Failure {
  Failure() = default;
  Failure(const BString& path, status_t status, const BString& attribute = BString())
      : path(path), status(status), attribute(attribute) {}

  BString path;
  status_t status = B_OK;
  BString attribute;  // the one attribute of the file that failed
  const char* reason = nullptr;
  const char* step = nullptr;
  BString notPutBack;  // left as written where putting back failed too
  status_t notPutBackStatus = B_OK;

  explicit operator bool() const { return status != B_OK; }
};

struct [[nodiscard]] Outcome {
  enum Kind {
    Done,
    // Any message is on standard output already; main writes failure's line.
    Failed,
    // Went on to the end; each contact not written said why where it failed.
    ContactsFailed,
    // Stopped where no file was half written.
    Interrupted,
  };
  Kind kind = Done;
  Failure failure;  // for Failed
};

// Prints message on standard output: Failed; or, for B_INTERRUPTED, nothing
// and Interrupted.
Outcome failedWith(const char* message, const Failure& failure);

// One line on standard error: "rosterhop: HOST-PATH: [STEP: ][attribute NAME: ]
// REASON[; not put back: attribute NAME: REASON]", the system's reason after
// what the root needs where the system refused its way of resolving paths.
void reportFailure(const Failure& failure);
inline void reportFailure(const char* beosPath, status_t status) { reportFailure({beosPath, status}); }
