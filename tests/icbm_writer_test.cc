// The ICBM writer as a real process, fed from a Gim-ICQ list: whole output,
// exit status, and the person files' attributes as getxattr sees them.
#include <fcntl.h>
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/forms.h"
#include "support/lock_holder.h"
#include "support/needs.h"
#include "support/outputs.h"
#include "support/run_tool.h"
#include "support/temp_root.h"

namespace {

using namespace std::string_literals;

const std::vector<std::string> usageExample{"123456", "gim", "to", "654321", "icbm"};

off_t sizeOf(const std::string& hostPath) {
  struct stat st {};
  stat(hostPath.c_str(), &st);
  return st.st_size;
}

TEST(IcbmWriterTest, UsageExampleCreatesBothDirectoriesAndOnePersonFileEach) {
  TempRoot root;
  root.writeFile(gimList(123456), "o111\tAlice\nO222\tBob\nO333\t\n");

  ToolRun run = runTool(usageExample, root.dir());

  EXPECT_EQ("\n" + gimReading(123456, 3) + icbmWriting(654321, bothCreated(654321), "...", 3), run.out);
  EXPECT_EQ("", run.err);
  EXPECT_EQ(0, run.status);
  std::string dir = root.host(contactsDir(654321));
  EXPECT_EQ((std::set<std::string>{"111", "222", "333"}), entriesOf(dir));
  EXPECT_EQ(writtenAttrs("Alice", true), rawAttrs(dir + "/111"));
  EXPECT_EQ(writtenAttrs("Bob", false), rawAttrs(dir + "/222"));
  EXPECT_EQ(writtenAttrs("", false), rawAttrs(dir + "/333"));
  for (const char* leaf : {"111", "222", "333"}) EXPECT_EQ(0, sizeOf(dir + "/" + leaf)) << leaf;
}

TEST(IcbmWriterTest, ExistingListIsUpdatedInPlaceKeepingWhatItDoesNotOwn) {
  TempRoot root;
  std::string dir = contactsDir(654321);
  root.writeFile(dir + "/111", "old data");
  // Typed as earlier runs typed it, which Haiku takes for no type at all.
  writeRawXattr(root.host(dir + "/111"), "user.haiku.BEOS:TYPE", typedString("application/x-person\0"s));
  writeRawXattr(root.host(dir + "/111"), "user.haiku.META:nickname", typedString("Old name\0"s));
  writeRawXattr(root.host(dir + "/111"), "user.haiku.extra", "kept");
  // As People makes a person file.
  Attrs people = {{"user.haiku.BEOS:TYPE", typedMimeString("application/x-person\0"s)},
                  {"user.haiku.META:email", typedString("cy@example.org\0"s)}};
  makePerson(root, dir + "/333", people);
  Attrs stranger = {{"user.haiku.META:nickname", typedString("Stranger\0"s)}};
  makePerson(root, dir + "/42", stranger);
  // The same UIN twice: the later record wins.
  root.writeFile(gimList(123456), "o111\tAlice\nO111\tAlicia\no333\tCy\n");

  ToolRun run = runTool(usageExample, root.dir());

  EXPECT_EQ("\n" + gimReading(123456, 3) + icbmWriting(654321, bothExisted(), "...", 3), run.out);
  EXPECT_EQ(0, run.status);
  Attrs expected = writtenAttrs("Alicia", false);
  expected["user.haiku.extra"] = "kept";
  EXPECT_EQ(expected, rawAttrs(root.host(dir + "/111")));
  expected = writtenAttrs("Cy", true);
  expected["user.haiku.META:email"] = people["user.haiku.META:email"];
  EXPECT_EQ(expected, rawAttrs(root.host(dir + "/333")));
  // The data is not the writer's: it may be someone's picture.
  EXPECT_EQ("old data", root.readFile(dir + "/111"));
  EXPECT_EQ(stranger, rawAttrs(root.host(dir + "/42")));
}

TEST(IcbmWriterTest, WarningAppearsAboveOneHundredContacts) {
  for (int n : {0, 100, 101}) {
    SCOPED_TRACE(n);
    TempRoot root;
    root.writeFile(gimList(123456), numberedList(n));

    ToolRun run = runTool(usageExample, root.dir());

    EXPECT_EQ("\n" + gimReading(123456, n) + icbmWriting(654321, bothCreated(654321), std::string(n, '.'), n), run.out);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(static_cast<size_t>(n), entriesOf(root.host(contactsDir(654321))).size());
  }
}

TEST(IcbmWriterTest, ZeroAndNegativeUinsNameDirectoriesAndFiles) {
  struct Row {
    const char* name;
    const char* targetWord;
    int target;
    const char* line;
    const char* leaf;
  } rows[] = {
      {"zero", "0", 0, "O0\tZed\n", "0"},
      {"negative", "-7", -7, "O-5\tZed\n", "-5"},
      {"largest", "2147483647", 2147483647, "O2147483647\tZed\n", "2147483647"},
  };
  for (const Row& row : rows) {
    TempRoot root;
    root.writeFile(gimList(1), row.line);

    ToolRun run = runTool({"1", "gim", "to", row.targetWord, "icbm"}, root.dir());

    EXPECT_EQ("\n" + gimReading(1, 1) + icbmWriting(row.target, bothCreated(row.target), ".", 1), run.out) << row.name;
    EXPECT_EQ(writtenAttrs("Zed", false), rawAttrs(root.host(contactsDir(row.target) + "/" + row.leaf))) << row.name;
  }
}

// Each status a directory creation can end in, made by failing the host
// call with the errno that maps onto it. Without its contacts directory the
// run fails before any person file is tried, and standard error names the
// first directory that could not be made: the settings directory, when it
// could not be, is the cause.
TEST(IcbmWriterTest, DirectoryCreationReportNamesEveryOutcome) {
  const std::string settingsCreated = "Directory " + settingsDir(654321) + " created successfully.\n";
  const std::string noContacts = "The specified path does not exist or is an empty string.\n";
  struct Row {
    const char* name;
    std::string fault;
    std::string messages;
    const char* reason;  // of the first creation that failed
  } rows[] = {
      {"settings denied", "mkdir@BeCQ-654321:1:13", "Create access is denied in the specified path.\n" + noContacts,
       "Permission denied"},
      {"settings not allowed", "mkdir@BeCQ-654321:1:1", "The volume is read-only.\n" + noContacts,
       "Operation not permitted"},
      {"settings on a read-only volume", "mkdir@BeCQ-654321:1:30", "The volume is read-only.\n" + noContacts,
       "Read-only file system"},
      {"settings EIO", "mkdir@BeCQ-654321:1:5", "A file system error prevented the operation.\n" + noContacts,
       "Input/output error"},
      {"EINVAL", "mkdir@contacts:1:22", "Illegal path, file, dir, or link specified; may be NULL. path may be empty.\n",
       "Invalid argument"},
      {"EBUSY", "mkdir@contacts:1:16", "A busy node could not be accessed.\n", "Device or resource busy"},
      {"ENOENT", "mkdir@contacts:1:2", "The specified path does not exist or is an empty string.\n",
       "No such file or directory"},
      {"EIO", "mkdir@contacts:1:5", "A file system error prevented the operation.\n", "Input/output error"},
      {"EBADF", "mkdir@contacts:1:9", "A file system error prevented the operation.\n", "Bad file descriptor"},
      // Said to be there, yet it is not: the open says what is wrong.
      {"EEXIST", "mkdir@contacts:1:17", "The file specified by path already exists. (This is okay)\n",
       "No such file or directory"},
      {"ELOOP", "mkdir@contacts:1:40", "A cyclic loop has been detected in the file system.\n",
       "Too many levels of symbolic links"},
      {"ENAMETOOLONG", "mkdir@contacts:1:36", "The path specified is too long.\n", "File name too long"},
      {"ENOMEM", "mkdir@contacts:1:12", "Insufficient memory to perform the operation.\n", "Cannot allocate memory"},
      {"EMFILE", "mkdir@contacts:1:24", "All file descriptors are in use (too many open files).\n",
       "Too many open files"},
      {"ENFILE", "mkdir@contacts:1:23", "Hrmm\n", "Too many open files in system"},
      {"EISDIR", "mkdir@contacts:1:21", "Can't replace a directory with a file.\n", "Is a directory"},
      {"ENOTDIR", "mkdir@contacts:1:20", "A component of the path is not a directory.\n", "Not a directory"},
      {"EROFS", "mkdir@contacts:1:30", "The volume is read-only.\n", "Read-only file system"},
      {"EACCES", "mkdir@contacts:1:13", "Create access is denied in the specified path.\n", "Permission denied"},
      {"EPERM", "mkdir@contacts:1:1", "The volume is read-only.\n", "Operation not permitted"},
      {"ENOSPC", "mkdir@contacts:1:28", "Hrmm\n", "No space left on device"},
  };
  for (const Row& row : rows) {
    TempRoot root;
    root.writeFile(gimList(123456), "o111\tAlice\n");

    ToolRun run = runTool(usageExample, root.dir(), {"ROSTERHOP_FAULT=" + row.fault}, ROSTERHOP_FAULTY_BINARY);

    // A fault on the second creation comes after the first has succeeded.
    const bool atContacts = row.fault.rfind("mkdir@contacts:", 0) == 0;
    std::string dirMessages = atContacts ? settingsCreated + row.messages : row.messages;
    EXPECT_EQ("\n" + gimReading(123456, 1) + icbmWriterStart(654321) + "Okay!\n" + dirMessages, run.out) << row.name;
    EXPECT_EQ(failureLine(root.dir(), atContacts ? contactsDir(654321) : settingsDir(654321), row.reason), run.err)
        << row.name;
    EXPECT_EQ(1, run.status) << row.name;
    EXPECT_FALSE(root.exists(contactsDir(654321))) << row.name;
  }
}

// A settings directory that cannot be made, here in an immutable settings
// folder as on a read-only volume, is the cause standard error names, not
// the contacts directory that could then not be made either.
TEST(IcbmWriterTest, ASettingsDirectoryThatCannotBeMadeIsTheCauseNamed) {
  NEEDS_ROOT("only root may make a directory immutable (FS_IMMUTABLE_FL, as chattr +i)");
  TempRoot root;
  root.writeFile(gimList(123456), "o111\tAlice\n");
  Immutable settings(root.host("/boot/home/config/settings"));
  if (!settings.set()) GTEST_SKIP() << "the file system makes no directory immutable";

  ToolRun run = runTool(usageExample, root.dir());

  EXPECT_EQ("\n" + gimReading(123456, 1) + icbmWriterStart(654321) + "Okay!\n" +
                "The volume is read-only.\nThe specified path does not exist or is an empty string.\n",
            run.out);
  EXPECT_EQ(failureLine(root.dir(), settingsDir(654321), "Operation not permitted"), run.err);
  EXPECT_EQ(1, run.status);
}

// A contacts directory that is there but does not open stops the run before
// any person file, with the open's own reason.
TEST(IcbmWriterTest, ContactsDirectoryThatDoesNotOpenStopsTheRunWithItsReason) {
  struct Row {
    const char* name;
    void (*prepare)(const TempRoot& root, const std::string& contacts);
    const char* fault;  // for the open that fails here as it would for a user
    const char* reason;
  } rows[] = {
      {"a file", [](const TempRoot& root, const std::string& contacts) { root.writeFile(contacts, ""); }, "",
       "Not a directory"},
      {"a dangling link",
       [](const TempRoot& root, const std::string& contacts) {
         ASSERT_EQ(0, symlink("nowhere", root.host(contacts).c_str()));
       },
       "", "No such file or directory"},
      {"a loop of links",
       [](const TempRoot& root, const std::string& contacts) {
         ASSERT_EQ(0, symlink("contacts", root.host(contacts).c_str()));
       },
       "", "Too many levels of symbolic links"},
      {"an open refused", [](const TempRoot& root, const std::string& contacts) { root.makeDirs(contacts); },
       "open@contacts:1:13", "Permission denied"},
  };
  for (const Row& row : rows) {
    if (*row.fault && onKitBuild()) continue;
    SCOPED_TRACE(row.name);
    TempRoot root;
    root.makeDirs(settingsDir(654321));
    row.prepare(root, contactsDir(654321));
    root.writeFile(gimList(123456), "o111\tAlice\n");

    ToolRun run = *row.fault
                      ? runTool(usageExample, root.dir(), {"ROSTERHOP_FAULT="s + row.fault}, ROSTERHOP_FAULTY_BINARY)
                      : runTool(usageExample, root.dir());

    EXPECT_EQ("\n" + gimReading(123456, 1) + icbmWriterStart(654321) + "Okay!\n" + bothExisted(), run.out);
    EXPECT_EQ(failureLine(root.dir(), contactsDir(654321), row.reason), run.err);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(std::set<std::string>{"contacts"}, entriesOf(root.host(settingsDir(654321))));
  }
}

// A contact that did not reach the disk whole is named, not counted, and
// fails the run; the others are still written. A person file this run made
// is removed again, so that it is never read back as a contact without a
// name; one that was there gets back what it held.
TEST(IcbmWriterTest, PersonFilesThatCannotBeWrittenAreReported) {
  const Attrs oldAnn = {{"user.haiku.META:nickname", typedString("Old Ann\0"s)}, {"user.haiku.extra", "kept"}};
  struct Row {
    const char* name;
    bool annExists;  // a person file for 11, with data, before the run
    std::string fault;
    std::string progress;
    int wrote;
    std::vector<int> failed;
    const char* reason;
    std::set<std::string> after;  // the entries of the contacts directory
  } rows[] = {
      {"first contact's nickname",
       false,
       "setxattr@*11:2:28",
       "Error writing contact 11.\n.",
       1,
       {11},
       "No space left on device",
       {"22"}},
      {"last contact's last attribute",
       false,
       "setxattr@*22:4:28",
       ".Error writing contact 22.\n",
       1,
       {22},
       "No space left on device",
       {"11"}},
      {"no attributes on this file system",
       false,
       "setxattr:1:95:from",
       "Error writing contact 11.\nError writing contact 22.\n",
       0,
       {11, 22},
       "Operation not supported",
       {}},
      {"an existing file's nickname",
       true,
       "setxattr@*11:2:28",
       "Error writing contact 11.\n.",
       1,
       {11},
       "No space left on device",
       {"11", "22"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempRoot root;
    root.writeFile(gimList(123456), "O11\tAnn\no22\tBen\n");
    std::string ann = contactsDir(654321) + "/11";
    if (row.annExists) makePerson(root, ann, oldAnn, "picture");

    ToolRun run = runTool(usageExample, root.dir(), {"ROSTERHOP_FAULT=" + row.fault}, ROSTERHOP_FAULTY_BINARY);

    EXPECT_EQ("\n" + gimReading(123456, 2) +
                  icbmWriting(654321, row.annExists ? bothExisted() : bothCreated(654321), row.progress, row.wrote),
              run.out);
    std::string err;
    for (int uin : row.failed)
      err += failureLine(root.dir(), contactsDir(654321) + "/" + std::to_string(uin), row.reason);
    EXPECT_EQ(err, run.err);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(row.after, entriesOf(root.host(contactsDir(654321))));
    EXPECT_EQ(std::set<std::string>{"contacts"}, entriesOf(root.host(settingsDir(654321))));
    if (row.annExists) {
      EXPECT_EQ(oldAnn, rawAttrs(root.host(ann)));
      EXPECT_EQ("picture", root.readFile(ann));
    }
    if (row.after.count("11") && !row.annExists) {
      EXPECT_EQ(writtenAttrs("Ann", false), rawAttrs(root.host(ann)));
    }
    if (row.after.count("22")) {
      EXPECT_EQ(writtenAttrs("Ben", true), rawAttrs(root.host(contactsDir(654321) + "/22")));
    }
  }
}

// An existing person file whose write fails part way gets back what it
// held: each attribute written before the failure its old type and bytes,
// or none where it had none. Where putting back fails too, standard error
// says which attribute stays as written; an old value that cannot be read
// fails the contact before anything is written.
TEST(IcbmWriterTest, AFailedWritePutsTheExistingFileBack) {
  // Typed as People types them, the alert missing, the authorisation of
  // another type.
  const Attrs old = {{xattrOf("BEOS:TYPE"), typedMimeString("application/x-person\0"s)},
                     {xattrOf("META:nickname"), typedString("Old Ann\0"s)},
                     {xattrOf("BECQ:authorised"), typed(0x4C4F4E47, "\1\0\0\0"s)},
                     {xattrOf("META:email"), typedString("ann@example.org\0"s)}};
  const Attrs written = writtenAttrs("Ann", false);
  auto with = [&](std::initializer_list<const char*> names) {
    Attrs attrs = old;
    for (const char* name : names) attrs[xattrOf(name)] = written.at(xattrOf(name));
    return attrs;
  };
  const std::string enospc = "No space left on device";
  struct Row {
    const char* name;
    std::string fault;     // on the seam
    std::string injected;  // by strace, on either build
    std::string reason;
    Attrs after;
  } rows[] = {
      {"the alert's write", "", "fsetxattr:error=ENOSPC:when=3", enospc, old},
      {"the last write", "", "fsetxattr:error=ENOSPC:when=4", enospc, old},
      {"the type not put back", "setxattr@11:3:28,setxattr@11:4:5", "",
       "attribute BECQ:onlinealert: " + enospc + "; not put back: attribute BEOS:TYPE: Input/output error",
       with({"BEOS:TYPE"})},
      {"the alert not removed", "setxattr@11:4:28,removexattr@11:1:5", "",
       "attribute BECQ:authorised: " + enospc + "; not put back: attribute BECQ:onlinealert: Input/output error",
       with({"BECQ:onlinealert"})},
      // The first two read the settings and contacts directories' default
      // ACLs.
      {"an old value unread", "", "fgetxattr:error=EIO:when=3", "attribute BEOS:TYPE: Input/output error", old},
  };
  for (const Row& row : rows) {
    if (!row.fault.empty() && onKitBuild()) continue;
    SCOPED_TRACE(row.name);
    if (!row.injected.empty()) {
      NEEDS_STRACE();
    }
    TempRoot root;
    root.writeFile(gimList(123456), "O11\tAnn\no22\tBen\n");
    const std::string ann = contactsDir(654321) + "/11";
    makePerson(root, ann, old, "picture");

    ToolRun run = !row.fault.empty()
                      ? runTool(usageExample, root.dir(), {"ROSTERHOP_FAULT=" + row.fault}, ROSTERHOP_FAULTY_BINARY)
                      : runTool(usageExample, root.dir(), {}, ROSTERHOP_BINARY, straceInjecting(row.injected));

    EXPECT_EQ("\n" + gimReading(123456, 2) + icbmWriting(654321, bothExisted(), "Error writing contact 11.\n.", 1),
              run.out);
    EXPECT_EQ(failureLine(root.dir(), ann, row.reason), run.err);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(row.after, rawAttrs(root.host(ann)));
    EXPECT_EQ("picture", root.readFile(ann));
    EXPECT_EQ(writtenAttrs("Ben", true), rawAttrs(root.host(contactsDir(654321) + "/22")));
  }
}

// A person file made in place, here beside an immutable settings directory,
// is locked from right after its create, so that a reader who finds it
// before its attributes are written waits for them: its first attribute
// write is held back while another process tries the lock.
TEST(IcbmWriterTest, APersonFileMadeInPlaceIsLockedBeforeItsAttributesAreWritten) {
  NEEDS_ROOT("only root may make a directory immutable (FS_IMMUTABLE_FL, as chattr +i)");
  NEEDS_STRACE();
  TempRoot root;
  root.writeFile(gimList(123456), "o111\tAlice\n");
  root.makeDirs(contactsDir(654321));
  Immutable closed(root.host(settingsDir(654321)));
  if (!closed.set()) GTEST_SKIP() << "the file system makes no directory immutable";
  const std::string person = root.host(contactsDir(654321) + "/111");

  Child run(toolCommand(usageExample, ROSTERHOP_BINARY, straceInjecting("fsetxattr:delay_enter=3000000:when=1")),
            root.dir());
  run.release();
  bool foundLocked = false;
  for (int tries = 0; tries < 600 && !foundLocked; ++tries) {
    int fd = open(person.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0) {
      // A lock taken here goes with the close, and the run waits for it.
      foundLocked = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
      close(fd);
    }
    if (!foundLocked) usleep(5000);
  }
  ToolRun done = run.wait();

  EXPECT_TRUE(foundLocked) << "the new person file was never found locked";
  EXPECT_EQ(0, done.status) << done.err;
  EXPECT_EQ(writtenAttrs("Alice", true), rawAttrs(person));
}

// A nickname that the file system has no space for (ext4 holds about 4 KB of
// attributes a file): written whole, or reported with no person file left.
TEST(IcbmWriterTest, NicknameTooLongForTheFileSystemLeavesNoHalfWrittenFile) {
  TempRoot root;
  const std::string nickname(10 * 1024, 'n');
  root.writeFile(gimList(123456), "O11\t" + nickname + "\n");

  ToolRun run = runTool(usageExample, root.dir());

  std::string person = root.host(contactsDir(654321) + "/11");
  if (run.status == 0) {
    EXPECT_EQ(writtenAttrs(nickname, false), rawAttrs(person));
  } else {
    EXPECT_EQ("\n" + gimReading(123456, 1) + icbmWriting(654321, bothCreated(654321), "Error writing contact 11.\n", 0),
              run.out);
    EXPECT_EQ(0u, run.err.find("rosterhop: " + person + ": ")) << run.err;
    EXPECT_EQ(std::set<std::string>{}, entriesOf(root.host(contactsDir(654321))));
  }
}

// Whatever is at a contact's name and is not a plain file of the directory's
// own is reported and left exactly as it was, and so is what a link points
// to and what another name of the file leads to.
TEST(IcbmWriterTest, NamesTakenByWhatIsNotAPlainFileAreLeftAsTheyWere) {
  struct Row {
    const char* name;
    void (*prepare)(const TempRoot& root, const std::string& at, const std::string& victim);
    const char* reason;
  } rows[] = {
      {"a directory", [](const TempRoot& root, const std::string& at, const std::string&) { root.makeDirs(at); },
       "is not a regular file"},
      {"a link to a file",
       [](const TempRoot& root, const std::string& at, const std::string& victim) {
         root.writeFile(victim, "someone's data");
         ASSERT_EQ(0, symlink(victim.c_str(), root.host(at).c_str()));
       },
       "is a symbolic link, not written through"},
      {"a link to a directory",
       [](const TempRoot& root, const std::string& at, const std::string& victim) {
         root.makeDirs(victim);
         ASSERT_EQ(0, symlink(victim.c_str(), root.host(at).c_str()));
       },
       "is a symbolic link, not written through"},
      {"a dangling link",
       [](const TempRoot& root, const std::string& at, const std::string& victim) {
         ASSERT_EQ(0, symlink(victim.c_str(), root.host(at).c_str()));
       },
       "is a symbolic link, not written through"},
      {"a FIFO",
       [](const TempRoot& root, const std::string& at, const std::string&) {
         ASSERT_EQ(0, mkfifo(root.host(at).c_str(), 0644));
       },
       "is not a regular file"},
      {"a file with another name",
       [](const TempRoot& root, const std::string& at, const std::string& victim) {
         root.writeFile(victim, "someone's data");
         ASSERT_EQ(0, link(root.host(victim).c_str(), root.host(at).c_str()));
       },
       "has other names (hard links), not written through"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempRoot root;
    root.makeDirs(contactsDir(654321));
    const std::string victim = "/elsewhere/victim";
    root.makeDirs("/elsewhere");
    const std::string taken = root.host(contactsDir(654321) + "/11");
    row.prepare(root, contactsDir(654321) + "/11", victim);
    struct stat before {};
    ASSERT_EQ(0, lstat(taken.c_str(), &before));
    std::map<std::string, EntryState> elsewhereBefore = snapshotDir(root.host("/elsewhere"));
    root.writeFile(gimList(123456), "O11\tAnn\no22\tBen\n");

    ToolRun run = runTool(usageExample, root.dir());

    EXPECT_EQ("\n" + gimReading(123456, 2) + icbmWriting(654321, bothExisted(), "Error writing contact 11.\n.", 1),
              run.out);
    EXPECT_EQ(failureLine(root.dir(), contactsDir(654321) + "/11", row.reason), run.err);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(writtenAttrs("Ben", true), rawAttrs(root.host(contactsDir(654321) + "/22")));
    // The same node, untouched, and nothing made where a link points.
    struct stat after {};
    ASSERT_EQ(0, lstat(taken.c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mode, after.st_mode);
    EXPECT_EQ(before.st_size, after.st_size);
    EXPECT_EQ(Attrs{}, rawAttrs(taken));
    EXPECT_TRUE(elsewhereBefore == snapshotDir(root.host("/elsewhere")));
  }
}

TEST(IcbmWriterTest, HomeThatDoesNotOpenIsReportedAndTheWriterGoesOn) {
  TempRoot root;
  root.writeFile(gimList(123456), "o111\tAlice\n");

  ToolRun run = runTool(usageExample, root.dir(), {"ROSTERHOP_FAULT=open@home:1:13"}, ROSTERHOP_FAULTY_BINARY);

  EXPECT_EQ("\n" + gimReading(123456, 1) + icbmWriterStart(654321) + "Set to, not okay\n" + bothCreated(654321) +
                ". Done\nWrote 1 contacts\n",
            run.out);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(writtenAttrs("Alice", true), rawAttrs(root.host(contactsDir(654321) + "/111")));
}

// A contacts directory reached through a link is written into, as the
// reader reads one.
TEST(IcbmWriterTest, ContactsDirectoryThatIsALinkToADirectoryIsWrittenInto) {
  TempRoot root;
  root.makeDirs(settingsDir(654321));
  root.makeDirs("/boot/home/elsewhere");
  ASSERT_EQ(0, symlink("/boot/home/elsewhere", root.host(contactsDir(654321)).c_str()));
  root.writeFile(gimList(123456), "o111\tAlice\n");

  ToolRun run = runTool(usageExample, root.dir());

  EXPECT_EQ("\n" + gimReading(123456, 1) + icbmWriting(654321, bothExisted(), ".", 1), run.out);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(writtenAttrs("Alice", true), rawAttrs(root.host("/boot/home/elsewhere/111")));
}

// In a contacts directory the run made, the same UIN twice: the second
// finds the name taken by the time its new file is moved in, and is written
// as an existing one.
TEST(IcbmWriterTest, NameTakenWhenANewFileIsMovedInIsWrittenInPlace) {
  TempRoot root;
  root.writeFile(gimList(123456), "o111\tAlice\nO111\tAlicia\n");

  ToolRun run = runTool(usageExample, root.dir());

  EXPECT_EQ("\n" + gimReading(123456, 2) + icbmWriting(654321, bothCreated(654321), "..", 2), run.out);
  EXPECT_EQ("", run.err);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(writtenAttrs("Alicia", false), rawAttrs(root.host(contactsDir(654321) + "/111")));
  EXPECT_EQ(std::set<std::string>{"contacts"}, entriesOf(root.host(settingsDir(654321))));
}

// Killed writers leave their lock and at most the person file they were
// making beside the contacts directory; the next writer of that UIN removes
// those whose run is over (its lock free, or gone) and nothing else.
TEST(IcbmWriterTest, WriterRemovesLeftoversOfKilledRunsOnly) {
  TempRoot root;
  root.writeFile(gimList(123456), "o111\tAlice\n");
  const std::string dir = settingsDir(654321);
  const std::set<std::string> gone = {".rosterhop-99999-0", ".rosterhop-99999-0-111", ".rosterhop-12345-3--7"};
  const std::set<std::string> kept = {".rosterhop-4242-0", ".rosterhop-4242-0-222", ".rosterhop-x-0", ".rosterhop-1",
                                      "notes"};
  for (const std::string& name : gone) root.writeFile(dir + "/" + name, "");
  for (const std::string& name : kept) root.writeFile(dir + "/" + name, "");
  // A run at work holds its lock.
  LockHolder live(root.host(dir + "/.rosterhop-4242-0"));

  ToolRun run = runTool(usageExample, root.dir());

  EXPECT_EQ(0, run.status);
  EXPECT_EQ("", run.err);
  std::set<std::string> expected = kept;
  expected.insert("contacts");
  EXPECT_EQ(expected, entriesOf(root.host(dir)));
  EXPECT_EQ(writtenAttrs("Alice", true), rawAttrs(root.host(contactsDir(654321) + "/111")));
}

// A contacts directory that is a mount of its own: no new file can be
// moved in there from the settings directory, so each is made in place.
TEST(IcbmWriterTest, ContactsOnAnotherMountAreWrittenInPlace) {
  NEEDS_ROOT("only root may mount the contacts directory on itself");
  TempRoot root;
  root.makeDirs(contactsDir(654321));
  root.writeFile(gimList(123456), "o111\tAlice\nO222\tBob\n");
  // Bound on itself in a mount namespace of the run's own, where the tool
  // sees it: the kit build sees the root at /boot.
  const ToolBuild build(ROSTERHOP_BINARY);
  const std::string contacts = build.rootAtBoot ? contactsDir(654321) : root.host(contactsDir(654321));
  const std::vector<std::string> bound = {"unshare", "-m", "/bin/sh", "-c", "mount --bind \"$0\" \"$0\" && exec \"$@\"",
                                          contacts};

  ToolRun run = runTool(usageExample, root.dir(), {}, build, bound);

  EXPECT_EQ("\n" + gimReading(123456, 2) + icbmWriting(654321, bothExisted(), "..", 2), run.out);
  EXPECT_EQ("", run.err);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ((std::map<std::string, EntryState>{{"111", {"", writtenAttrs("Alice", true)}},
                                               {"222", {"", writtenAttrs("Bob", false)}}}),
            snapshotDir(root.host(contactsDir(654321))));
  EXPECT_EQ(std::set<std::string>{"contacts"}, entriesOf(root.host(settingsDir(654321))));
}

// What the writer made and could not keep is removed; where even that fails,
// standard error says where it stays, and standard output is as always.
TEST(IcbmWriterTest, NewFilesThatCannotBeMovedInOrRemovedAreReported) {
  struct Row {
    const char* name;
    std::string fault;
    std::string progress;
    int wrote;
    std::vector<std::string> err;  // the paths on standard error, in order, below the settings directory
    std::set<std::string> after;   // the entries of the settings directory
  } rows[] = {
      {"moving in fails",
       "rename@.rosterhop-*:1:13",
       "Error writing contact 111.\n.",
       1,
       {"/contacts/111"},
       {"contacts"}},
      {"on another file system", "rename@.rosterhop-*:1:18", "..", 2, {}, {"contacts"}},
      {"moving in and removing fail",
       "rename@.rosterhop-*:1:13,unlink@.rosterhop-*:1:1",
       "Error writing contact 111.\n.",
       1,
       {"/.rosterhop-*-111", "/contacts/111"},
       {"contacts", "*-111"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempRoot root;
    root.writeFile(gimList(123456), "o111\tAlice\nO222\tBob\n");

    ToolRun run = runTool(usageExample, root.dir(), {"ROSTERHOP_FAULT=" + row.fault}, ROSTERHOP_FAULTY_BINARY);

    EXPECT_EQ("\n" + gimReading(123456, 2) + icbmWriting(654321, bothCreated(654321), row.progress, row.wrote),
              run.out);
    std::vector<std::string> lines = linesOf(run.err);
    ASSERT_EQ(row.err.size(), lines.size()) << run.err;
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string pattern = "rosterhop: " + root.host(settingsDir(654321)) + row.err[i] + ": *";
      EXPECT_EQ(0, fnmatch(pattern.c_str(), lines[i].c_str(), 0)) << lines[i];
    }
    EXPECT_EQ(row.wrote == 2 ? 0 : 1, run.status);
    std::set<std::string> after = entriesOf(root.host(settingsDir(654321)));
    ASSERT_EQ(row.after.size(), after.size());
    auto expected = row.after.begin();
    for (const std::string& name : after) EXPECT_EQ(0, fnmatch((*expected++).c_str(), name.c_str(), 0)) << name;
    EXPECT_EQ(writtenAttrs("Bob", false), rawAttrs(root.host(contactsDir(654321) + "/222")));
  }
}

}  // namespace
