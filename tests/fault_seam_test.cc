// The test build's fault setting: one that cannot be read stops the run
// before it starts, so a misspelt fault never passes for a run it spared;
// nor does a loop of settings that touched no call.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "support/call_loop.h"
#include "support/forms.h"
#include "support/run_tool.h"
#include "support/temp_root.h"

namespace {

using namespace std::string_literals;

TEST(FaultSeamTest, ASettingThatCannotBeReadStopsTheRunBeforeItStarts) {
  const char* settings[] = {
      "wirte:1",             // a misspelt kind
      "Write:1",             // kinds are lower case
      "write",               // no number
      "write:0",             // calls are counted from 1
      "write:x",             // no whole number
      "write@:1",            // an empty file name
      "write:1:frmo",        // a misspelt mode
      "write:1:",            // nothing after the last ':'
      "write:1:28:kill",     // a killed call gives no errno
      "write:1:28:SIGINT",   // nor one signalled at
      "write:1:sigint",      // signals are named in capitals
      "read:1:short",        // only a write can be short
      "write:1:28:short",    // a short write has no errno
      "write:1:short:",      // nothing after the last ':'
      "write:1:short:kill",  // nor is it killed at
      "write:1,wirte:1",     // each of several settings is read
  };
  for (const char* setting : settings) {
    SCOPED_TRACE(setting);
    TempRoot root(false);
    root.writeFile(gimList(1), "o1\tA\n");
    ToolRun run =
        runTool({"1", "gim", "to", "2", "gim"}, root.dir(), {"ROSTERHOP_FAULT="s + setting}, ROSTERHOP_FAULTY_BINARY);
    EXPECT_EQ(125, run.status);
    EXPECT_EQ("", run.out);
    EXPECT_EQ(0u, run.err.rfind("rosterhop_faulty: ROSTERHOP_FAULT="s + setting + ": ", 0)) << run.err;
    EXPECT_FALSE(root.exists(gimList(2)));
  }
}

// A loop over a run that makes no host call would pass having faulted
// nothing: it fails instead.
TEST(FaultSeamTest, ALoopWhoseRunMakesNoHostCallFails) {
  CallLoop loop({}, {AtCall::Fail});  // the usage text alone
  loop.prepare = [](const TempRoot&) {};
  loop.judge = [](const CallRun&) { ADD_FAILURE() << "a run judged"; };
  EXPECT_NONFATAL_FAILURE(touchEachCall(loop), "the run makes no call to touch");
}

}  // namespace
