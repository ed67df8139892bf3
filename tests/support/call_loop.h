// The call-by-call loops: the fault-seam build's host call N is touched (made
// to fail, alone or with every later one, killed at, or signalled at) for
// N = 1, 2, ... in turn, until a run makes no call to touch. Each run is
// judged by the loop's own judgement; the checks are GoogleTest expectations.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/run_tool.h"
#include "support/temp_root.h"

// What the chosen call of each run suffers.
struct AtCall {
  enum Mode {
    Fail,            // that call fails alone
    FailFromThenOn,  // that call and every later one fail
    Kill,            // the run is killed with SIGKILL before it
    Signal,          // signal is raised before it, which is then made
  };
  Mode mode;
  std::string signal = "";  // for Signal: "SIGINT", "SIGTERM", "SIGHUP" or "SIGPIPE"
};

// A call the seam touched, as its log names it.
struct FiredCall {
  std::string call;  // the kind: "open", "fsync", ...
  std::string leaf;  // the name of the file it works on; "" when none
};

// One run of a loop, as its judgement sees it.
struct CallRun {
  const TempRoot& root;
  const ToolRun& run;
  // What the seam touched, in order; empty for the run without a fault, the loop's last.
  const std::vector<FiredCall>& fired;
};

struct CallLoop {
  CallLoop(std::vector<std::string> args, AtCall at) : args(std::move(args)), at(std::move(at)) {}

  std::vector<std::string> args;  // the tool's command line
  AtCall at;
  // Makes the files a run starts from in the root, before each run.
  std::function<void(const TempRoot& root)> prepare;
  // The root every run is made on, prepared again before each; null: each run on a fresh one.
  const TempRoot* root = nullptr;
  // A program the tool is run by, as runTool takes it (such as a shell that ignores signals).
  std::vector<std::string> under;
  // Judges one run, touched or not.
  std::function<void(const CallRun& run)> judge;
};

// Runs loop's runs in turn, judging each: one killed at a call must end by
// SIGKILL, and every run but a FailFromThenOn one fires one call at most.
// The first run past the last call, which the seam ends with status 125
// since its setting never fired, ends the loop: a run without a fault is
// then judged as the untouched run, and must end with status 0. Stops at the
// first run with a failure. Fails, judging nothing, when the first run
// touches no call, so that a loop can never pass for one that spared every
// call; fails when the runs never go untouched. The call each touched run
// was touched at (its Nth), in turn.
std::vector<FiredCall> touchEachCall(const CallLoop& loop);
