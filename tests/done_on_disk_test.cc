// " Done" is on disk: each writer makes its whole volume durable after its
// last file and before it says so, and a volume sync that fails changes
// nothing a run has written.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "support/forms.h"
#include "support/needs.h"
#include "support/run_tool.h"
#include "support/temp_root.h"

namespace {

const std::vector<Contact> contacts = {{11, "Ann", 1}, {22, "Ben", 0}};

TEST(DoneOnDiskTest, EachWriterSyncsItsVolumeBeforeSayingDone) {
  NEEDS_STRACE();
  for (const char* target : {"gim", "icbm"}) {
    SCOPED_TRACE(target);
    const std::vector<std::string> args = {"1", "gim", "to", "2", target};
    auto lay = [](const TempRoot& root) { root.writeFile(gimList(1), gimListText(contacts)); };
    TempRoot whole;
    lay(whole);
    ToolRun reference = runTool(args, whole.dir());
    ASSERT_EQ(0, reference.status) << reference.err;

    // Killed at the volume's sync, which it makes once every file is written.
    TempRoot killed;
    lay(killed);
    ToolRun run = runTool(args, killed.dir(), {}, ROSTERHOP_BINARY, straceInjecting("syncfs:signal=KILL"));
    EXPECT_EQ(128 + SIGKILL, run.status) << run.err;
    EXPECT_EQ(snapshotDir(whole.host(contactsDir(2))), snapshotDir(killed.host(contactsDir(2))));
    EXPECT_EQ(whole.exists(gimList(2)) ? whole.readFile(gimList(2)) : "",
              killed.exists(gimList(2)) ? killed.readFile(gimList(2)) : "");

    // A sync that fails: the run is as ever.
    TempRoot failed;
    lay(failed);
    run = runTool(args, failed.dir(), {}, ROSTERHOP_BINARY, straceInjecting("syncfs:error=EIO"));
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(reference.out, run.out);
    EXPECT_EQ("", run.err);
  }
}

}  // namespace
