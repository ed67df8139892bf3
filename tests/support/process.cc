/*
 * Forks a child, holds it at a gate pipe until release, and collects its status, times, peak
 * memory and output. Both constructors go through start: one hands it an exec, the other a
 * function to run in the fork. Callers construct, release, then wait; a body can also call
 * childReady, which waitReady sees through a second pipe. Output goes to files, so a child that
 * prints a lot cannot block on a full pipe before wait reads it. A descriptor or pid that is done
 * with becomes -1, which tells the destructor what is left to clean up.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "support/files.h"

extern char** environ;

namespace {

// In a forked body, the end of its ready pipe that childReady() writes to.
int readyEnd = -1;

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// An unlinked file for one captured stream.
int captureFile() {
  std::string name = temporaryDirectory() + "/rosterhop-capture-XXXXXX";
  int fd = mkstemp(name.data());
  if (fd < 0) throw std::runtime_error("cannot create a capture file in " + name);
  // The open descriptor keeps the file alive, so nothing is left behind however the test ends.
  unlink(name.c_str());
  return fd;
}

std::string readCaptured(int fd) {
  std::string bytes;
  char buffer[65536];
  // The child's streams share this descriptor's offset, which its writes have moved to the end.
  lseek(fd, 0, SEEK_SET);
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
  close(fd);
  return bytes;
}

// A setting the caller gives takes the place of one of the same name.
std::vector<std::string> childEnvironment(const std::string& root, const std::vector<std::string>& env) {
  auto given = [&](const std::string& entry) {
    // Both lengths take in the equals sign, so a given PATH= replaces PATH but leaves PATHEXT
    // alone.
    for (const std::string& setting : env)
      if (entry.compare(0, entry.find('=') + 1, setting, 0, setting.find('=') + 1) == 0) return true;
    return false;
  };
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    // This process's own ROSTERHOP_ settings are dropped, so a child sees just those its caller
    // gives, and its root.
    if (entry.rfind("ROSTERHOP_", 0) != 0 && !given(entry)) environment.push_back(entry);
  }
  environment.push_back("ROSTERHOP_ROOT=" + root);
  environment.insert(environment.end(), env.begin(), env.end());
  return environment;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  // exec finds the end of the list by this null. The other pointers reach into strings, which must
  // stay alive and unchanged.
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

Child::Child(const std::vector<std::string>& argv, const std::string& root, const std::vector<std::string>& env) {
  // Built before the fork: the child only calls what is safe there.
  std::vector<std::string> args = argv, environment = childEnvironment(root, env);
  std::vector<char*> argp = pointersTo(args), envp = pointersTo(environment);
  start(
      [&] {
        // Returns only on failure; 127 is the status shells give for a command not found.
        execvpe(argp[0], argp.data(), envp.data());
        _exit(127);
      },
      false);
}

Child::Child(const std::function<void()>& body) {
  start(
      [&] {
        body();
        // _exit does not flush stdio, so the body's buffered output would be lost without this.
        std::fflush(nullptr);
        _exit(0);
      },
      true);
}

void Child::start(const std::function<void()>& run, bool body) {
  out_ = captureFile();
  err_ = captureFile();
  int gate[2];
  if (pipe(gate) != 0) throw std::runtime_error("pipe failed");
  // The caller reads the end of the body's pipe until a byte comes, or until
  // the child's end closes it.
  int ready[2] = {-1, -1};
  if (body && pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::fflush(nullptr);  // nothing buffered here is written twice
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    if (body) {
      close(ready[0]);
      readyEnd = ready[1];
    }
    // With its own copy of the write end open, the child would wait forever if the parent went
    // away; closed, the read gives 0 and the child exits with 126.
    close(gate[1]);
    char go;
    if (read(gate[0], &go, 1) != 1) _exit(126);
    close(gate[0]);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out_, 1);
    dup2(err_, 2);
    run();
  }
  close(gate[0]);
  gate_ = gate[1];
  if (body) {
    // While this copy stayed open, a child that ended early would not show as end of file in
    // waitReady.
    close(ready[1]);
    ready_ = ready[0];
  }
}

Child::~Child() {
  if (gate_ >= 0) close(gate_);
  if (ready_ >= 0) close(ready_);
  // After wait the pid is -1, and kill with -1 would signal every process it may.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
  if (err_ >= 0) close(err_);
}

void Child::release() {
  // The clock starts before the gate opens, so the time leaves out the setup but none of the run.
  releasedAt_ = now();
  if (write(gate_, "g", 1) != 1) throw std::runtime_error("cannot release the child");
  close(gate_);
  gate_ = -1;
}

void Child::waitReady() {
  if (ready_ < 0) throw std::logic_error("only the body of a Child says it is ready, once");
  pollfd wanted = {ready_, POLLIN, 0};
  int polled;
  while ((polled = poll(&wanted, 1, readyTimeoutSeconds * 1000)) < 0 && errno == EINTR) {
  }
  char byte;
  // poll also returns 1 when the child's end closes; the read then gives 0 bytes, which means not
  // ready.
  bool ready = polled == 1 && read(ready_, &byte, 1) == 1;
  close(ready_);
  ready_ = -1;
  if (ready) return;
  // The child may still be running, so waiting for its status here could hang; the destructor
  // kills it.
  if (polled == 0)
    throw std::runtime_error("the child was not ready within " + std::to_string(readyTimeoutSeconds) + " s");
  ProcessRun run = wait();
  throw std::runtime_error("the child ended before it was ready, with status " + std::to_string(run.status) +
                           "; its standard error: " + run.err);
}

ProcessRun Child::wait() {
  int wstatus = 0;
  rusage usage{};
  if (wait4(pid_, &wstatus, 0, &usage) != pid_) throw std::runtime_error("wait4 failed");
  ProcessRun run;
  run.seconds = now() - releasedAt_;
  pid_ = -1;
  // Death by a signal is reported as shells do: SIGKILL, 9, gives 137.
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  run.peakKib = usage.ru_maxrss;
  run.userSeconds = double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6;
  run.out = readCaptured(out_);
  run.err = readCaptured(err_);
  out_ = err_ = -1;
  return run;
}

ProcessRun runProcess(const std::vector<std::string>& argv, const std::string& root,
                      const std::vector<std::string>& env) {
  Child child(argv, root, env);
  child.release();
  return child.wait();
}

void childReady() {
  if (readyEnd < 0 || write(readyEnd, "r", 1) != 1) {
    std::fprintf(stderr, "childReady: no caller to tell\n");
    _exit(125);
  }
  close(readyEnd);
  readyEnd = -1;
}

void liveUntilKilled() {
  // pause returns after a handled signal, hence the loop.
  for (;;) pause();
}

ProcessRun runInChild(const std::function<void()>& body) {
  Child child(body);
  child.release();
  return child.wait();
}
