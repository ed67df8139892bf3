#include "run/outcome.h"

#include <cstdio>
#include <string>

#include "platform/system.h"

Outcome failedWith(const char* message, const Failure& failure) {
  if (failure.status == B_INTERRUPTED) return {Outcome::Interrupted, {}};
  std::fputs(message, stdout);
  return {Outcome::Failed, failure};
}

void reportFailure(const char* beosPath, status_t status) {
  std::string line = "rosterhop: " + platform::hostPathOf(beosPath) + ": " + platform::reasonOf(status) + "\n";
  std::fputs(line.c_str(), stderr);
}
