/*
 * Forks a child that blocks reading a pipe, the gate, until release() writes one byte to it; only
 * then does it exec the tool. The destructor kills and reaps a child that wait() has not
 * collected.
 */
#include "support/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "support/kit_child.h"

HeldTool::HeldTool(const std::vector<std::string>& args, const std::string& root)
    : build_(ROSTERHOP_BINARY), boot_(root, build_) {
  std::string rootSetting = "ROSTERHOP_ROOT=" + root;
  std::vector<std::string> command = buildCommand(args, build_);
  std::vector<char*> argv;
  // These pointers lead into command's strings, which must stay unchanged until execve.
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  // The tool gets this one setting as its whole environment, nothing inherited.
  char* envp[] = {const_cast<char*>(rootSetting.c_str()), nullptr};
  int gate[2];
  if (pipe(gate) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // With its own copy of the write end open, the child would never see end of file if the gate
    // closed unreleased; as it is, it exits 126.
    close(gate[1]);
    char go;
    if (read(gate[0], &go, 1) != 1) _exit(126);
    int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(devNull, 1);
    execve(argv[0], argv.data(), envp);
    _exit(127);
  }
  close(gate[0]);
  gate_ = gate[1];
}

HeldTool::~HeldTool() {
  if (gate_ >= 0) close(gate_);
  if (!waited_) {
    kill(pid_, SIGKILL);
    wait();
  }
}

void HeldTool::release() {
  if (write(gate_, "g", 1) != 1) throw std::runtime_error("cannot release the child");
  close(gate_);
  gate_ = -1;
}

int HeldTool::wait() {
  int status = 0;
  waitpid(pid_, &status, 0);
  waited_ = true;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
