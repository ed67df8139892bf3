// The test build's fault setting: one that cannot be read stops the run
// before it starts, and one that never fired ends it with the seam's status,
// so a misspelt fault never passes for a run it spared; nor does a loop of
// settings that touched no call.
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

// A setting that matches no call of the run would pass for a fault that
// was never made: the run ends with the seam's status instead, and says
// which setting never fired, each of several judged on its own.
TEST(FaultSeamTest, ARunWhoseSettingNeverFiredEndsWithTheSeamsStatus) {
  struct Row {
    const char* setting;
    const char* unfired;  // null: every setting fires
    int calls;            // of the unfired setting's kind, that the run made
  } rows[] = {
      // The list is synced under its hidden new name, never as "user-2".
      {"fsync@user-*:1", "fsync@user-*:1", 0},
      {"fsync@.user-*:1", nullptr, 0},
      {"rename:2", "rename:2", 1},
      {"rename:1:13,rename:2", "rename:2", 1},
      {"write:1000000:from", "write:1000000:from", -1},
      {"rename:2:kill,rename:1", "rename:2:kill", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.setting);
    TempRoot root(false);
    root.writeFile(gimList(1), "o1\tA\n");
    ToolRun run = runTool({"1", "gim", "to", "2", "gim"}, root.dir(), {"ROSTERHOP_FAULT="s + row.setting},
                          ROSTERHOP_FAULTY_BINARY);
    if (!row.unfired) {
      EXPECT_EQ(1, run.status) << run.err;
      EXPECT_EQ(std::string::npos, run.err.find("never fired")) << run.err;
      continue;
    }
    EXPECT_EQ(125, run.status);
    const std::string line =
        "rosterhop_faulty: ROSTERHOP_FAULT="s + row.setting + ": " + row.unfired + " never fired: the run made ";
    ASSERT_NE(std::string::npos, run.err.find(line)) << run.err;
    if (row.calls >= 0) {
      EXPECT_EQ(line + std::to_string(row.calls) + (row.calls == 1 ? " such call\n" : " such calls\n"),
                run.err.substr(run.err.find(line)));
    }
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
