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
    line += std::string(failure.reason) + "\n";
  } else {
    if (const char* needs = platform::whatTheRootNeeds(failure.status)) line += std::string(needs) + ": ";
    line += platform::reasonOf(failure.status) + "\n";
  }
  std::fputs(line.c_str(), stderr);
}
