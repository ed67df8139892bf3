#include "support/call_loop.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <memory>

#include "support/forms.h"

namespace {

// A loop that has not ended after this many runs never will.
constexpr long maxRuns = 10000;

// The seam's setting that touches call n as at says.
std::string settingFor(long n, const AtCall& at) {
  std::string setting = "ROSTERHOP_FAULT=any:" + std::to_string(n);
  switch (at.mode) {
    case AtCall::Fail:
      return setting;
    case AtCall::FailFromThenOn:
      return setting + ":from";
    case AtCall::Kill:
      return setting + ":kill";
    case AtCall::Signal:
      return setting + ":" + at.signal;
  }
  return setting;
}

// The seam's log, one "fired CALL LEAF" line for each call it touched.
std::vector<FiredCall> readFired(const TempRoot& root, const std::string& beosLog) {
  std::vector<FiredCall> fired;
  if (!root.exists(beosLog)) return fired;
  for (const std::string& line : linesOf(root.readFile(beosLog))) {
    std::string rest = line.substr(line.find(' ') + 1);
    size_t space = rest.find(' ');
    fired.push_back({rest.substr(0, space), space == std::string::npos ? "" : rest.substr(space + 1)});
  }
  return fired;
}

// The run of loop without a fault, on a root as each run of the loop has
// it: status 0, then the loop's own judgement.
void judgeUntouched(const CallLoop& loop) {
  std::unique_ptr<TempRoot> fresh;
  if (!loop.root) fresh = std::make_unique<TempRoot>(false);
  const TempRoot& root = loop.root ? *loop.root : *fresh;
  loop.prepare(root);
  ToolRun run = runTool(loop.args, root.dir(), {}, ROSTERHOP_FAULTY_BINARY, loop.under);
  SCOPED_TRACE("without a fault\n" + run.out + run.err);
  EXPECT_EQ(0, run.status) << "the untouched run";
  loop.judge({root, run, {}});
}

}  // namespace

std::vector<FiredCall> touchEachCall(const CallLoop& loop) {
  // Beside the BeOS tree, where no run reads and no preparing of a root clears it.
  const std::string log = "/fired.log";
  std::vector<FiredCall> touched;
  for (long n = 1;; ++n) {
    if (n > maxRuns) {
      ADD_FAILURE() << "the run never went untouched";
      break;
    }
    std::unique_ptr<TempRoot> fresh;
    if (!loop.root) fresh = std::make_unique<TempRoot>(false);
    const TempRoot& root = loop.root ? *loop.root : *fresh;
    unlink(root.host(log).c_str());
    loop.prepare(root);
    const std::string setting = settingFor(n, loop.at);
    ToolRun run = runTool(loop.args, root.dir(), {setting, "ROSTERHOP_FAULT_LOG=" + root.host(log)},
                          ROSTERHOP_FAULTY_BINARY, loop.under);
    std::vector<FiredCall> fired = readFired(root, log);
    std::string calls;
    for (const FiredCall& call : fired) calls += " " + call.call + " " + call.leaf;
    SCOPED_TRACE(setting + ", fired:" + calls + "\n" + run.out + run.err);
    if (fired.empty() && n == 1) {
      ADD_FAILURE() << "the run makes no call to touch";
      break;
    }
    if (fired.empty()) {
      // Past the run's last call: the seam says that the setting never
      // fired. The run without a fault is the one judged.
      EXPECT_EQ(125, run.status) << "the untouched run";
      EXPECT_NE(std::string::npos, run.err.find(" never fired: ")) << "the untouched run";
      judgeUntouched(loop);
      break;
    }
    if (loop.at.mode != AtCall::FailFromThenOn) {
      EXPECT_EQ(1u, fired.size()) << "calls touched";
    }
    if (loop.at.mode == AtCall::Kill) {
      EXPECT_EQ(128 + SIGKILL, run.status) << "the killed run";
    }
    touched.push_back(fired.front());
    loop.judge({root, run, fired});
    if (::testing::Test::HasFailure()) break;
  }
  return touched;
}
