// The one way tests, fuzz and the benchmark start a child process, with one
// environment policy: the child gets this process's environment (sanitizer
// settings and all) without any ROSTERHOP_ setting, then ROSTERHOP_ROOT
// naming its root, then the settings the caller gives, each in the place of
// one of the same name.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct ProcessRun {
  std::string out;     // standard output, whole
  std::string err;     // standard error, whole
  int status;          // exit status, or 128 + the signal that ended it
  double seconds;      // from release to reaping
  long peakKib;        // the child's peak resident size
  double userSeconds;  // the child's user CPU
};

// A child started held: its process id is known before it runs anything, and
// it runs only once released. Standard input is empty; standard output and
// error are captured whole. A child still running when the object goes is
// killed.
class Child {
 public:
  // Runs argv (argv[0] searched in PATH when it holds no '/').
  Child(const std::vector<std::string>& argv, const std::string& root, const std::vector<std::string>& env = {});
  // Runs body in a forked copy of this process, which then exits 0: code
  // that may end the process is run so that an exit is a status to check,
  // not the end of the caller. A body that sets something up for the caller
  // to meet while it lives says so with childReady().
  explicit Child(const std::function<void()>& body);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  void release();
  // Once released, waits until the body has called childReady(). Throws,
  // with the child's exit status and standard error, when it ended first,
  // and when it is not ready within readyTimeoutSeconds.
  void waitReady();
  // Waits for the child's end.
  ProcessRun wait();

  static constexpr int readyTimeoutSeconds = 30;

 private:
  void start(const std::function<void()>& run, bool body);

  pid_t pid_ = -1;
  int gate_ = -1;
  int ready_ = -1;  // the end that childReady() writes to, for a body
  int out_ = -1;
  int err_ = -1;
  double releasedAt_ = 0;
};

// In the body of a Child: tells the caller, waiting in waitReady(), that the
// child is ready. Once only.
void childReady();
// In the body of a Child: stays alive, and ready, until the child is killed.
[[noreturn]] void liveUntilKilled();

// Starts argv under root, releases it and waits for it.
ProcessRun runProcess(const std::vector<std::string>& argv, const std::string& root,
                      const std::vector<std::string>& env = {});
// The same for body in a forked copy of this process.
ProcessRun runInChild(const std::function<void()>& body);
