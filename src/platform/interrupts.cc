// Interrupts, with POSIX signals: the same on Linux and on Haiku.
#include <signal.h>

#include "platform/system.h"

namespace platform {

namespace {

constexpr int interrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

volatile sig_atomic_t firstInterrupt = 0;

// Only what is async-signal-safe: the first signal is recorded.
void noteInterrupt(int signal) {
  if (firstInterrupt == 0) firstInterrupt = signal;
}

}  // namespace

void catchInterrupts() {
  struct sigaction action = {};
  action.sa_handler = noteInterrupt;
  // Interrupted system calls are restarted, so that no file is left half
  // written.
  action.sa_flags = SA_RESTART;
  // One interrupt at a time, so that the first is the one recorded.
  sigemptyset(&action.sa_mask);
  for (int signal : interrupts) sigaddset(&action.sa_mask, signal);
  for (int signal : interrupts) {
    // Ignored by whoever started the run (nohup): not meant for it.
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
}

}  // namespace platform
