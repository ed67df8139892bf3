// " Done" is on disk: each writer makes its whole volume durable after its
// last file and before it says so. A sync that fails changes nothing the
// run has written, but the run fails, naming the directory: the contacts may
// not last through a power cut.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "support/forms.h"
#include "support/needs.h"
#include "support/outputs.h"
#include "support/run_tool.h"
#include "support/temp_root.h"

namespace {

using namespace std::string_literals;

const std::vector<Contact> contacts = {{11, "Ann", 1}, {22, "Ben", 0}};

TEST(DoneOnDiskTest, EachWriterSyncsItsVolumeBeforeSayingDone) {
  NEEDS_STRACE();
  for (const char* target : {"gim", "icbm"}) {
    SCOPED_TRACE(target);
    const std::vector<std::string> args = {"1", "gim", "to", "2", target};
    auto prepare = [](const TempRoot& root) { root.writeFile(gimList(1), gimListText(contacts)); };
    TempRoot whole;
    prepare(whole);
    ToolRun reference = runTool(args, whole.dir());
    ASSERT_EQ(0, reference.status) << reference.err;

    // Killed at the volume's sync, which it makes once every file is written.
    TempRoot killed;
    prepare(killed);
    ToolRun run = runTool(args, killed.dir(), {}, ROSTERHOP_BINARY, straceInjecting("syncfs:signal=KILL"));
    EXPECT_EQ(128 + SIGKILL, run.status) << run.err;
    EXPECT_EQ(snapshotDir(whole.host(contactsDir(2))), snapshotDir(killed.host(contactsDir(2))));
    EXPECT_EQ(whole.exists(gimList(2)) ? whole.readFile(gimList(2)) : "",
              killed.exists(gimList(2)) ? killed.readFile(gimList(2)) : "");

    // A sync that fails: the volume's, or the list directory's once the new
    // list is in place (the second fsync, after the list's own).
    const std::string targetDir = std::string(target) == "gim" ? gimDir() : contactsDir(2);
    std::vector<const char*> injections = {"syncfs:error=EIO"};
    if (targetDir == gimDir()) injections.push_back("fsync:error=EIO:when=2");
    for (const char* injection : injections) {
      SCOPED_TRACE(injection);
      TempRoot failed;
      prepare(failed);
      run = runTool(args, failed.dir(), {}, ROSTERHOP_BINARY, straceInjecting(injection));
      EXPECT_EQ(1, run.status) << run.err;
      EXPECT_EQ(reference.out, run.out);
      EXPECT_EQ(failureLine(failed.dir(), targetDir, "sync: Input/output error"), run.err);
      EXPECT_EQ(snapshotDir(whole.host(contactsDir(2))), snapshotDir(failed.host(contactsDir(2))));
      EXPECT_EQ(whole.exists(gimList(2)) ? whole.readFile(gimList(2)) : "",
                failed.exists(gimList(2)) ? failed.readFile(gimList(2)) : "");
    }
  }
}

}  // namespace
