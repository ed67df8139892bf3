// Interrupts, with POSIX signals: the same on Linux and on Haiku.
#include <signal.h>
#include <unistd.h>

#include "platform/system.h"

namespace platform {

namespace {

constexpr int interrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

volatile sig_atomic_t firstInterrupt = 0;

// The signal handler does only what is safe there: it records the first
// signal.
void noteInterrupt(int signal) {
  if (firstInterrupt == 0) firstInterrupt = signal;
}

}  // namespace

void catchInterrupts() {
  struct sigaction action = {};
  action.sa_handler = noteInterrupt;
  // A system call that the signal interrupts is restarted, so that no file
  // is left half written.
  action.sa_flags = SA_RESTART;
  // One interrupt at a time, so that the first is the one recorded.
  sigemptyset(&action.sa_mask);
  for (int signal : interrupts) sigaddset(&action.sa_mask, signal);
  for (int signal : interrupts) {
    // Ignored by whoever started the run (nohup, a background job): the
    // signal is not meant for this run.
    struct sigaction before;
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

bool interrupted() { return firstInterrupt != 0; }

void endIfInterrupted() {
  const int signal = firstInterrupt;
  if (signal == 0) return;
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // A signal whose default action is not to end the process (none of these).
  _exit(128 + signal);
}

}  // namespace platform
