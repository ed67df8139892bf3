#include "support/run_tool.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "support/kit_child.h"

extern char** environ;

const char usageText[] =
    "\n"
    "To run please use;\n"
    "\t./rosterhop {icq1} [ gim | icbm ] to {icq2} [ gim | icbm ]\n"
    "\n"
    "Eg, to convert a GimICQ list of 123456 to an ICBM list of 654321;\n"
    "\t./rosterhop 123456 gim to 654321 icbm\n";

namespace {

int captureFile() {
  char name[] = "/tmp/rosterhop-capture-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  unlink(name);
  return fd;
}

std::string readAll(int fd) {
  std::string bytes;
  char buffer[65536];
  lseek(fd, 0, SEEK_SET);
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
  close(fd);
  return bytes;
}

}  // namespace

ToolRun runTool(const std::vector<std::string>& args, const std::string& root,
                const std::vector<std::string>& env, const ToolBuild& build) {
  BootBinding boot(root, build);
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (entry.rfind("ROSTERHOP_", 0) != 0) environment.push_back(entry);
  }
  environment.push_back("ROSTERHOP_ROOT=" + root);
  environment.insert(environment.end(), env.begin(), env.end());

  std::vector<std::string> command = buildCommand(args, build);
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  int out = captureFile();
  int err = captureFile();
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  ToolRun run;
  run.out = readAll(out);
  run.err = boot.outside(readAll(err));
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return run;
}
