// Each reader and writer, called in this process, gives back how it ended:
// done, failed with the path and status for main's line on standard error,
// failed for some contacts, or interrupted. A writer that fails or is
// interrupted leaves none of the files it made for itself.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "contacts/contacts.h"
#include "gim/gim.h"
#include "icbm/icbm.h"
#include "platform/posix/fault.h"
#include "platform/system.h"
#include "support/files.h"
#include "support/forms.h"
#include "support/paths.h"
#include "support/process.h"
#include "support/scoped_fault_hook.h"
#include "support/table.h"
#include "support/temp_root.h"

namespace {

using platform::HostCall;
using platform::HostTarget;

const std::vector<Contact> contacts = {{11, "Ann", 1}, {22, "Ben", 0}};

// What a root holds where the run's own files would be left: the Gim-ICQ
// directory and UIN 2's settings directory.
std::set<std::string> runFilesLeft(const TempRoot& root) {
  std::set<std::string> left;
  for (const std::string& dir : {gimDir(), settingsDir(2)}) {
    if (!root.exists(dir)) continue;
    for (const std::string& name : entriesOf(root.host(dir)))
      if (name.find(".rosterhop-") != std::string::npos) left.insert(dir + "/" + name);
  }
  return left;
}

struct Row {
  const char* name;
  std::function<void(const TempRoot&)> prepare;
  std::function<Outcome()> call;
  Outcome::Kind kind;
  std::string failedPath;  // BeOS path, for Failed
  status_t status;         // for Failed
  // Fails the host calls that it gives an errno for, during the call.
  ScopedFaultHook::Hook fault = nullptr;
};

void makeBoth(const TempRoot& root) {
  writeSourceList(root, true, contacts);
  root.makeDirs(contactsDir(2));
}

// The first host call of kind fails for want of space (ENOSPC).
ScopedFaultHook::Hook failFirstWrite(HostCall kind) {
  return [kind, failed = false](HostCall call, HostTarget) mutable {
    if (call != kind || failed) return 0;
    failed = true;
    return ENOSPC;
  };
}

TEST(OutcomeTest, ReadersAndWritersSayHowTheyEnded) {
  const Row rows[] = {
      {"the Gim-ICQ reader, done", makeBoth, [] { return getFromGim(1); }, Outcome::Done, "", B_OK},
      {"the Gim-ICQ reader, no list", [](const TempRoot&) {}, [] { return getFromGim(1); }, Outcome::Failed, gimList(1),
       B_ENTRY_NOT_FOUND},
      {"the ICBM reader, done", [](const TempRoot& root) { writeSourceList(root, false, contacts); },
       [] { return getFromICBM(1); }, Outcome::Done, "", B_OK},
      {"the ICBM reader, no contacts directory", [](const TempRoot&) {}, [] { return getFromICBM(1); }, Outcome::Failed,
       contactsDir(1), B_ENTRY_NOT_FOUND},
      {"the Gim-ICQ writer, done", makeBoth, [] { return writeToGim(2); }, Outcome::Done, "", B_OK},
      {"the Gim-ICQ writer, no directory for the list", [](const TempRoot&) {}, [] { return writeToGim(2); },
       Outcome::Failed, gimDir(), B_ENTRY_NOT_FOUND},
      {"the Gim-ICQ writer, a write that fails", makeBoth, [] { return writeToGim(2); }, Outcome::Failed, gimList(2),
       B_DEVICE_FULL, failFirstWrite(HostCall::Write)},
      {"the ICBM writer, done", makeBoth, [] { return writeToICBM(2); }, Outcome::Done, "", B_OK},
      {"the ICBM writer, no settings to make its directories in",
       [](const TempRoot& root) { root.makeDirs("/boot/home"); }, [] { return writeToICBM(2); }, Outcome::Failed,
       settingsDir(2), B_ENTRY_NOT_FOUND},
      {"the ICBM writer, an attribute that fails", makeBoth, [] { return writeToICBM(2); }, Outcome::ContactsFailed, "",
       B_OK, failFirstWrite(HostCall::SetXattr)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempRoot root;
    row.prepare(root);
    loadTable(contacts);
    testing::internal::CaptureStdout();
    Outcome outcome;
    {
      ScopedFaultHook hook(row.fault ? row.fault : [](HostCall, HostTarget) { return 0; });
      outcome = row.call();
    }
    std::fflush(stdout);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(row.kind, outcome.kind);
    if (row.kind == Outcome::Failed) {
      EXPECT_STREQ(row.failedPath.c_str(), outcome.failure.path.String());
      EXPECT_EQ(row.status, outcome.failure.status);
    }
    EXPECT_EQ(std::set<std::string>{}, runFilesLeft(root));
  }
  list.clear();
}

// An interrupt that came stops each writer before its next file, and it says
// so; nothing it made for itself is left. The interrupts are caught in a
// child, so that this process keeps its own signals.
TEST(OutcomeTest, WritersStopAtAnInterrupt) {
  for (const bool toGim : {true, false}) {
    SCOPED_TRACE(toGim ? "gim" : "icbm");
    TempRoot root;
    makeBoth(root);
    const std::string before = root.readFile(gimList(1));
    ProcessRun run = runInChild([&] {
      loadTable(contacts);
      platform::catchInterrupts();
      raise(SIGINT);
      const Outcome outcome = toGim ? writeToGim(1) : writeToICBM(2);
      std::fprintf(stderr, "outcome %d\n", static_cast<int>(outcome.kind));
    });
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("outcome " + std::to_string(Outcome::Interrupted) + "\n", run.err);
    EXPECT_EQ(before, root.readFile(gimList(1)));
    EXPECT_EQ(std::set<std::string>{}, entriesOf(root.host(contactsDir(2))));
    EXPECT_EQ(std::set<std::string>{}, runFilesLeft(root));
  }
}

}  // namespace
