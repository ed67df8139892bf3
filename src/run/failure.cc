/*
 * Reports a failure on standard error and ends the process: stopRun goes through reportFailure,
 * then endRun.
 */
#include "run/failure.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/system.h"

void reportFailure(const char* beosPath, status_t status) {
  std::string line = "rosterhop: " + platform::hostPathOf(beosPath) + ": " + platform::reasonOf(status) + "\n";
  std::fputs(line.c_str(), stderr);
}

void endRun(int status) {
  // Flushed before the interrupt check, so that a SIGPIPE recorded here can still decide how the
  // run ends.
  if (std::fflush(stdout) != 0) platform::interruptAs(SIGPIPE);
  platform::endIfInterrupted();
  std::exit(status);
}

void stopRun(const char* message, const char* beosPath, status_t status) {
  std::fputs(message, stdout);
  reportFailure(beosPath, status);
  endRun(EXIT_FAILURE);
}
