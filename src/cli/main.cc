// rosterhop {icq1} [ gim | icbm ] to {icq2} [ gim | icbm ]: the whole source
// list is read into the contact table before the target is touched.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

static bool isOnlyWord(int argc, char** argv, const char* word) { return argc == 2 && std::strcmp(argv[1], word) == 0; }

static int statusOf(const Outcome& outcome) {
  if (outcome.kind == Outcome::Failed) reportFailure(outcome.failure);
  return outcome.kind == Outcome::Done ? 0 : EXIT_FAILURE;
}

// Escaped as C writes it, so that a word the user gave stays one line of text.
static std::string quoted(const char* word) {
  std::string text = "\"";
  for (const char* at = word; *at; ++at) {
    const unsigned char byte = static_cast<unsigned char>(*at);
    if (byte == '"' || byte == '\\') {
      text += '\\';
      text += *at;
    } else if (byte < 0x20 || byte == 0x7f) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      text += escape;
    } else {
      text += *at;
    }
  }
  return text + "\"";
}

static void sayOnStandardError(const std::string& what) { std::fprintf(stderr, "rosterhop: %s\n", what.c_str()); }

static int usageError(const std::string& why) {
  sayOnStandardError(why);
  displayHelp();
  return EXIT_FAILURE;
}

static std::string notAUin(const char* word) { return quoted(word) + " is not a UIN"; }
static std::string notAForm(const char* word) { return quoted(word) + " is not a form (gim or icbm)"; }

static int run(int argc, char** argv) {
  if (isOnlyWord(argc, argv, "--help") || isOnlyWord(argc, argv, "-h")) {
    displayHelp();
    return 0;
  }
  if (isOnlyWord(argc, argv, "--version")) {
    std::printf("rosterhop %s (Be API: %s)\n", ROSTERHOP_VERSION, platform::beApi());
    return 0;
  }

  std::printf("\n");
  if (argc <= 5) {
    const int words = argc - 1;
    return usageError(std::to_string(words) + (words == 1 ? " word" : " words") + " given, 5 needed");
  }
  // Both UINs are checked before either keyword, and the joining word never
  // is: a UIN word that is not a number would name some other user's list.
  int32_t fuin;
  int32_t tuin;
  if (!parseUin(argv[1], &fuin)) return usageError(notAUin(argv[1]));
  if (!parseUin(argv[4], &tuin)) return usageError(notAUin(argv[4]));

  Outcome (*reader)(int);
  if (std::strcmp(argv[2], "gim") == 0) {
    reader = getFromGim;
  } else if (std::strcmp(argv[2], "icbm") == 0) {
    reader = getFromICBM;
  } else {
    return usageError(notAForm(argv[2]));
  }
  if (const char* refusal = platform::conversionRefusal()) {
    sayOnStandardError(refusal);
    return EXIT_FAILURE;
  }
  const Outcome read = reader(fuin);
  // A run interrupted while reading has written nothing.
  if (read.kind != Outcome::Done || platform::interrupted()) return statusOf(read);

  // The target keyword is examined only once the source has been read.
  if (std::strcmp(argv[5], "gim") == 0) return statusOf(writeToGim(tuin));
  if (std::strcmp(argv[5], "icbm") == 0) return statusOf(writeToICBM(tuin));
  return usageError(notAForm(argv[5]));
}

int main(int argc, char** argv) {
  // An interrupt ends the run only where no file is half written, and then as
  // the signal would have, whatever the status.
  platform::catchInterrupts();
  int status = run(argc, argv);
  // A closed pipe has raised SIGPIPE by now; any other short standard output
  // fails the run (a failed write's errno is lost once a later flush succeeds).
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int err = errno;
  if (!platform::interrupted() && (!flushed || std::ferror(stdout))) {
    sayOnStandardError("standard output: " + platform::reasonOfErrno(flushed ? 0 : err));
    status = EXIT_FAILURE;
  }
  platform::endIfInterrupted();
  return status;
}
