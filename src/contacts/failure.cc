/*
 * Reports a failure as one line built whole before it is written to stderr; stopRun first prints
 * its message on stdout, then exits.
 */
#include "contacts/failure.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/system.h"

void reportFailure(const char* beosPath, status_t status) {
  std::string line = "rosterhop: " + platform::hostPathOf(beosPath) + ": " + platform::reasonOf(status) + "\n";
  std::fputs(line.c_str(), stderr);
}

void stopRun(const char* message, const char* beosPath, status_t status) {
  std::fputs(message, stdout);
  reportFailure(beosPath, status);
  std::exit(EXIT_FAILURE);
}
