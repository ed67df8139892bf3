// rosterhop {icq1} [ gim | icbm ] to {icq2} [ gim | icbm ]
//
// Reads the whole source list into the contact table, then writes the table
// out in the target form.
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "contacts/contacts.h"
#include "gim/gim.h"
#include "icbm/icbm.h"
#include "platform/system.h"
#include "run/outcome.h"

static void displayHelp() {
  std::printf("To run please use;\n");
  std::printf("\t./rosterhop {icq1} [ gim | icbm ] to {icq2} [ gim | icbm ]\n");
  std::printf("\nEg, to convert a GimICQ list of 123456 to an ICBM list of 654321;\n");
  std::printf("\t./rosterhop 123456 gim to 654321 icbm\n");
}

// Whether the command line is that one word alone.
static bool isOnlyWord(int argc, char** argv, const char* word) { return argc == 2 && std::strcmp(argv[1], word) == 0; }

// The exit status of a run that ended with outcome, its failure said on
// standard error.
static int statusOf(const Outcome& outcome) {
  if (outcome.kind == Outcome::Failed) reportFailure(outcome.failure);
  return outcome.kind == Outcome::Done ? 0 : EXIT_FAILURE;
}

// The run itself; its exit status.
static int run(int argc, char** argv) {
  // Asked for, help and the version are the whole output.
  if (isOnlyWord(argc, argv, "--help") || isOnlyWord(argc, argv, "-h")) {
    displayHelp();
    return 0;
  }
  if (isOnlyWord(argc, argv, "--version")) {
    std::printf("rosterhop %s\n", ROSTERHOP_VERSION);
    return 0;
  }

  std::printf("\n");
  if (argc <= 5) {
    displayHelp();
    return 1;
  }
  // Both UINs are converted before either keyword is checked; the joining
  // word and any words after the target keyword are never examined. A UIN
  // word that is not a number would name some other user's list.
  int32_t fuin;
  int32_t tuin;
  if (!parseUin(argv[1], &fuin) || !parseUin(argv[4], &tuin)) {
    displayHelp();
    return 1;
  }

  Outcome read;
  if (std::strcmp(argv[2], "gim") == 0) {
    read = getFromGim(fuin);
  } else if (std::strcmp(argv[2], "icbm") == 0) {
    read = getFromICBM(fuin);
  } else {
    displayHelp();
    return 1;
  }
  // A run interrupted while reading has written nothing.
  if (read.kind != Outcome::Done || platform::interrupted()) return statusOf(read);

  // The target keyword is examined only once the source has been read.
  if (std::strcmp(argv[5], "gim") == 0) return statusOf(writeToGim(tuin));
  if (std::strcmp(argv[5], "icbm") == 0) return statusOf(writeToICBM(tuin));
  displayHelp();
  return 1;
}

int main(int argc, char** argv) {
  // An interrupt ends the run only where no file is half written, and then
  // as the signal ends a process: also when it came after the last file, and
  // whatever the status would have been.
  platform::catchInterrupts();
  const int status = run(argc, argv);
  // A standard output that cannot take what was printed has closed.
  if (std::fflush(stdout) != 0) platform::interruptAs(SIGPIPE);
  platform::endIfInterrupted();
  return status;
}
