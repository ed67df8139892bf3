// The real binary as a child process the test controls: started held before
// it runs (its process id already known), then let go, killed or waited for.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/kit_child.h"

class HeldTool {
 public:
  // Forks the child under the BeOS root, standard output discarded; it runs
  // the binary with args only once released.
  HeldTool(const std::vector<std::string>& args, const std::string& root);
  ~HeldTool();
  HeldTool(const HeldTool&) = delete;
  HeldTool& operator=(const HeldTool&) = delete;

  pid_t pid() const { return pid_; }
  void release();
  // Waits for the child's end: its exit status, or 128 + the signal.
  int wait();

 private:
  pid_t pid_ = -1;
  int gate_ = -1;
  bool waited_ = false;
  ToolBuild build_;
  BootBinding boot_;
};
