// How a reader or a writer ends, for main to end the run by, and the one
// line on standard error that says where and why something failed.
#pragma once

#include <String.h>
#include <SupportDefs.h>

// What failed: the BeOS path concerned, the system's status for it and,
// where one attribute of the file failed, that attribute's name. Where the
// system's reason would mislead, reason says in the tool's words what was
// found instead; step names the part of the work that failed ("sync") where
// the path alone would not tell it. Where a file could not be put back as
// it was either, notPutBack names an attribute left as written, and
// notPutBackStatus says why. A status of B_OK is no failure.
struct Failure {
  Failure() = default;
  Failure(const BString& path, status_t status, const BString& attribute = BString())
      : path(path), status(status), attribute(attribute) {}

  BString path;
  status_t status = B_OK;
  BString attribute;
  const char* reason = nullptr;
  const char* step = nullptr;
  BString notPutBack;
  status_t notPutBackStatus = B_OK;

  explicit operator bool() const { return status != B_OK; }
};

// How a reader or a writer ended.
struct [[nodiscard]] Outcome {
  enum Kind {
    Done,
    // Stopped: any message it has is on standard output already, and main
    // writes the standard error line of failure.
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

// Writes "rosterhop: ", the host path of the failure's path, ": ", then
// the step and ": " where one is named, "attribute NAME: " where an
// attribute failed, and the reason (the system's for its status, after what
// the root needs where the system refused its way of resolving paths, unless
// the failure has one of its own), then "; not put back: attribute NAME: "
// and its reason where putting back failed too, as one line on standard
// error.
void reportFailure(const Failure& failure);
inline void reportFailure(const char* beosPath, status_t status) { reportFailure({beosPath, status}); }
