// The files a run makes for itself, as both writers meet them on real file
// systems: leftovers of killed runs that stay are named, and a file system
// without locks still takes a list, its leftovers left alone.
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "support/forms.h"
#include "support/needs.h"
#include "support/outputs.h"
#include "support/run_tool.h"
#include "support/temp_root.h"

namespace {

using namespace std::string_literals;

// The target, and a leftover of a killed run beside it, for either form.
struct Form {
  const char* name;
  bool toGim;
  std::string leftoverDir;
  std::string leftover;  // a killed run's file, its lock free
};
const Form forms[] = {
    {"gim", true, gimDir(), ".user-2.rosterhop-99999-0"},
    {"icbm", false, settingsDir(2), ".rosterhop-99999-0-11"},
};

const std::vector<Contact> contacts = {{11, "Ann", 1}, {22, "Ben", 0}};

std::vector<std::string> argsTo(const Form& form) { return {"1", "gim", "to", "2", form.toGim ? "gim" : "icbm"}; }

// What the target holds after a whole run.
void expectWritten(const TempRoot& root, const Form& form) {
  if (form.toGim) {
    EXPECT_EQ(gimListText(contacts), root.readFile(gimList(2)));
  } else {
    EXPECT_EQ(writtenAttrs("Ann", true), rawAttrs(root.host(contactsDir(2) + "/11")));
    EXPECT_EQ(writtenAttrs("Ben", false), rawAttrs(root.host(contactsDir(2) + "/22")));
  }
}

// A leftover that stays, its removal refused, its run not to be judged
// (another user's file, say) or its directory not to be listed, is named on
// standard error with the reason (the directory, where it could not be
// listed); the run goes on as ever.
TEST(RunFilesTest, ALeftoverThatStaysIsNamed) {
  struct Row {
    const char* name;
    std::string fault;     // on the seam
    std::string injected;  // by strace, on either build; neither: the leftover is made immutable
    const char* reason;
    bool namesDirectory = false;
  } rows[] = {
      {"its removal is refused", "", "", "Operation not permitted"},
      {"its lock cannot be opened", "open@.*rosterhop-99999-0:1:13", "", "Permission denied"},
      {"its directory cannot be listed", "", "getdents64:error=EIO", "Input/output error", true},
  };
  for (const Row& row : rows) {
    if (!row.fault.empty() && onKitBuild()) continue;
    const bool immutable = row.fault.empty() && row.injected.empty();
    for (const Form& form : forms) {
      SCOPED_TRACE(form.name + ": "s + row.name);
      TempRoot root;
      root.writeFile(gimList(1), gimListText(contacts));
      root.makeDirs(form.leftoverDir);
      const std::string leftover = form.leftoverDir + "/" + form.leftover;
      root.writeFile(leftover, "part");
      if (immutable) {
        NEEDS_ROOT("only root may make a file immutable (FS_IMMUTABLE_FL, as chattr +i)");
      }
      if (!row.injected.empty()) {
        NEEDS_STRACE();
      }
      Immutable stays(root.host(immutable ? leftover : "/none"));
      if (immutable && !stays.set()) GTEST_SKIP() << "the file system makes no file immutable";

      ToolRun run = !row.fault.empty()
                        ? runTool(argsTo(form), root.dir(), {"ROSTERHOP_FAULT=" + row.fault}, ROSTERHOP_FAULTY_BINARY)
                        : runTool(argsTo(form), root.dir(), {}, ROSTERHOP_BINARY,
                                  row.injected.empty() ? std::vector<std::string>{} : straceInjecting(row.injected));

      EXPECT_EQ(0, run.status) << run.out;
      EXPECT_EQ(failureLine(root.dir(), row.namesDirectory ? form.leftoverDir : leftover, row.reason), run.err);
      EXPECT_EQ("part", root.readFile(leftover));
      expectWritten(root, form);
    }
  }
}

// A power cut that kept both names of a new list renamed over the old one
// (no ordered journal) leaves a hidden name that is the list itself: the
// lock it shares is the next run's own, no live run's, and the name goes.
TEST(RunFilesTest, AHiddenNameOfTheListItselfIsRemoved) {
  TempRoot root;
  root.writeFile(gimList(1), gimListText(contacts));
  root.writeFile(gimList(2), "O9\tOld\n");
  ASSERT_EQ(0, link(root.host(gimList(2)).c_str(), root.host(gimDir() + "/" + forms[0].leftover).c_str()));

  ToolRun run = runTool(argsTo(forms[0]), root.dir());

  EXPECT_EQ("", run.err);
  EXPECT_EQ(0, run.status);
  expectWritten(root, forms[0]);
  EXPECT_EQ((std::set<std::string>{"user-1", "user-2"}), entriesOf(root.host(gimDir())));
}

// Where the file system has no locks (NFS without a lock manager, some FUSE
// and network file systems), the list is written all the same, and nothing
// is said; but a leftover is left alone, since its run cannot be judged.
TEST(RunFilesTest, WritersWorkWithoutLocksAndLeaveLeftoversAlone) {
  NEEDS_STRACE();
  for (const char* err : {"ENOLCK", "EOPNOTSUPP", "ENOSYS", "EINVAL"}) {
    for (const Form& form : forms) {
      SCOPED_TRACE(form.name + " without locks: "s + err);
      const std::string leftover = form.leftoverDir + "/" + form.leftover;
      auto prepare = [&](const TempRoot& root) {
        root.writeFile(gimList(1), gimListText(contacts));
        root.makeDirs(form.leftoverDir);
        if (form.toGim) root.writeFile(gimList(2), "O9\tOld\n");
        root.writeFile(leftover, "part");
      };
      TempRoot locking;
      prepare(locking);
      ToolRun reference = runTool(argsTo(form), locking.dir());
      TempRoot root;
      prepare(root);

      ToolRun run = runTool(argsTo(form), root.dir(), {}, ROSTERHOP_BINARY, straceInjecting("flock:error="s + err));

      EXPECT_EQ(0, run.status) << run.err;
      EXPECT_EQ(reference.out, run.out);
      EXPECT_EQ("", run.err);
      expectWritten(root, form);
      const std::set<std::string> expected = form.toGim ? std::set<std::string>{"user-1", "user-2", form.leftover}
                                                        : std::set<std::string>{"contacts", form.leftover};
      EXPECT_EQ(expected, entriesOf(root.host(form.leftoverDir)));
    }
  }
}

// A settings directory that takes no new file (immutable here; read-only or
// another user's alike) while its contacts directory does: the run's own
// files cannot lie there, so each new person file is made in place.
TEST(RunFilesTest, ASettingsDirectoryThatTakesNoFileHasPersonFilesMadeInPlace) {
  TempRoot root;
  root.writeFile(gimList(1), gimListText(contacts));
  root.makeDirs(contactsDir(2));
  NEEDS_ROOT("only root may make a directory immutable (FS_IMMUTABLE_FL, as chattr +i)");
  Immutable closed(root.host(settingsDir(2)));
  if (!closed.set()) GTEST_SKIP() << "the file system makes no directory immutable";

  ToolRun run = runTool(argsTo(forms[1]), root.dir());

  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ("", run.err);
  expectWritten(root, forms[1]);
  EXPECT_EQ(std::set<std::string>{"contacts"}, entriesOf(root.host(settingsDir(2))));
}

// An append-only settings directory takes new files but lets none out: asked
// once, it has every new person file made in place and no lock made there.
// Where the asking fails, the first move that is refused does the same, and
// what then cannot be removed is named.
TEST(RunFilesTest, AnAppendOnlySettingsDirectoryHasPersonFilesMadeInPlace) {
  NEEDS_ROOT("only root may make a directory append-only (FS_APPEND_FL, as chattr +a)");
  struct Row {
    const char* name;
    const char* injected;            // by strace: the asking fails
    std::vector<std::string> stays;  // in the settings directory, each named on standard error
  } rows[] = {
      {"asked", "", {}},
      {"a move refused", "ioctl:error=ENOTTY", {".rosterhop-*-0-11", ".rosterhop-*-0"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (*row.injected) {
      NEEDS_STRACE();
    }
    TempRoot root;
    root.writeFile(gimList(1), gimListText(contacts));
    root.makeDirs(settingsDir(2));
    Immutable appendOnly(root.host(settingsDir(2)), true);
    if (!appendOnly.set()) GTEST_SKIP() << "the file system makes no directory append-only";

    ToolRun run = runTool(argsTo(forms[1]), root.dir(), {}, ROSTERHOP_BINARY,
                          *row.injected ? straceInjecting(row.injected) : std::vector<std::string>{});

    EXPECT_EQ(0, run.status) << run.err;
    expectWritten(root, forms[1]);
    const std::vector<std::string> lines = linesOf(run.err);
    const std::set<std::string> beside = entriesOf(root.host(settingsDir(2)));
    ASSERT_EQ(row.stays.size(), lines.size()) << run.err;
    ASSERT_EQ(row.stays.size() + 1, beside.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string said =
          "rosterhop: " + root.host(settingsDir(2)) + "/" + row.stays[i] + ": Operation not permitted";
      EXPECT_EQ(0, fnmatch(said.c_str(), lines[i].c_str(), 0)) << lines[i];
      EXPECT_EQ(1, std::count_if(
                       beside.begin(), beside.end(),
                       [&](const std::string& name) { return fnmatch(row.stays[i].c_str(), name.c_str(), 0) == 0; }))
          << row.stays[i];
    }
    EXPECT_EQ(1u, beside.count("contacts"));
  }
}

// New person files are made in place only where the settings directory
// cannot hold them: it refuses the run's new files, or its files take no
// attributes. Any other failure there stops the run before any contact,
// naming the settings directory.
TEST(RunFilesTest, PersonFilesAreMadeInPlaceOnlyWhereTheSettingsDirectoryCannotHoldThem) {
  struct Row {
    const char* name;
    const char* fault;
    const char* reason;  // none: every contact is written, in place
  } rows[] = {
      {"the lock is refused", "open@.rosterhop-*:1:13", nullptr},
      {"the lock is not allowed", "open@.rosterhop-*:1:1", nullptr},
      {"the volume is read-only", "open@.rosterhop-*:1:30", nullptr},
      {"a hidden file takes no attributes", "setxattr@.rosterhop-*:1:95", nullptr},
      {"the lock cannot be made for another reason", "open@.rosterhop-*:1:5", "Input/output error"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempRoot root;
    root.writeFile(gimList(1), gimListText(contacts));
    root.makeDirs(contactsDir(2));

    ToolRun run = runTool(argsTo(forms[1]), root.dir(), {"ROSTERHOP_FAULT="s + row.fault}, ROSTERHOP_FAULTY_BINARY);

    EXPECT_EQ(std::set<std::string>{"contacts"}, entriesOf(root.host(settingsDir(2))));
    if (!row.reason) {
      EXPECT_EQ(0, run.status) << run.err;
      EXPECT_EQ("", run.err);
      expectWritten(root, forms[1]);
      continue;
    }
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(failureLine(root.dir(), settingsDir(2), row.reason), run.err);
    EXPECT_EQ(std::set<std::string>{}, entriesOf(root.host(contactsDir(2))));
  }
}

// A settings directory on a volume whose files take no user attributes
// (ramfs lists them, but takes none), its contacts directory a link to one
// whose files do: every contact is written, in place.
TEST(RunFilesTest, ASettingsDirectoryWithoutAttributesHasPersonFilesMadeInPlace) {
  NEEDS_ROOT("only root may mount a ramfs");
  TempRoot root;
  root.writeFile(gimList(1), gimListText(contacts));
  root.makeDirs(settingsDir(2));
  root.makeDirs("/boot/home/contacts-2");
  if (mount("ramfs", root.host(settingsDir(2)).c_str(), "ramfs", 0, nullptr) != 0)
    GTEST_SKIP() << "ramfs cannot be mounted here: " << std::strerror(errno);
  ASSERT_EQ(0, symlink("../../../contacts-2", root.host(contactsDir(2)).c_str()));

  ToolRun run = runTool(argsTo(forms[1]), root.dir());
  const std::set<std::string> beside = entriesOf(root.host(settingsDir(2)));
  umount(root.host(settingsDir(2)).c_str());

  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ("", run.err);
  EXPECT_EQ(std::set<std::string>{"contacts"}, beside);
  EXPECT_EQ(writtenAttrs("Ann", true), rawAttrs(root.host("/boot/home/contacts-2/11")));
  EXPECT_EQ(writtenAttrs("Ben", false), rawAttrs(root.host("/boot/home/contacts-2/22")));
}

}  // namespace
