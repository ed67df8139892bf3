/*
 * Turns a failure into what the user sees: failedWith prints the message and picks the outcome,
 * and reportFailure later writes the reason to standard error.
 */
#include "run/outcome.h"

#include <cstdio>
#include <string>

#include "platform/system.h"

Outcome failedWith(const char* message, const Failure& failure) {
  if (failure.status == B_INTERRUPTED) return {Outcome::Interrupted, {}};
  std::fputs(message, stdout);
  return {Outcome::Failed, failure};
}

void reportFailure(const Failure& failure) {
  std::string line = "rosterhop: " + platform::hostPathOf(failure.path.String()) + ": ";
  if (failure.step) line += std::string(failure.step) + ": ";
  if (failure.attribute.Length() > 0) line += std::string("attribute ") + failure.attribute.String() + ": ";
  if (failure.reason) {
    line += failure.reason;
  } else {
    // A reason in the tool's own words skips this, and with it any probe of the root.
    if (const char* needs = platform::whatTheRootNeeds(failure.status)) line += std::string(needs) + ": ";
    line += platform::reasonOf(failure.status);
  }
  if (failure.notPutBackStatus != B_OK)
    line += std::string("; not put back: attribute ") + failure.notPutBack.String() + ": " +
            platform::reasonOf(failure.notPutBackStatus);
  line += "\n";
  // Built whole first, so the line goes out in one call.
  std::fputs(line.c_str(), stderr);
}
