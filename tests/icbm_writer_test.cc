// The ICBM writer as a real process, fed from a Gim-ICQ list: whole output,
// exit status, and the person files' attributes as getxattr sees them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "support/forms.h"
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
  writeRawXattr(root.host(dir + "/111"), "user.haiku.META:nickname", typedString("Old name\0"s));
  writeRawXattr(root.host(dir + "/111"), "user.haiku.extra", "kept");
  Attrs stranger = {{"user.haiku.META:nickname", typedString("Stranger\0"s)}};
  layPerson(root, dir + "/42", stranger);
  // The same UIN twice: the later record wins.
  root.writeFile(gimList(123456), "o111\tAlice\nO111\tAlicia\n");

  ToolRun run = runTool(usageExample, root.dir());

  EXPECT_EQ("\n" + gimReading(123456, 2) + icbmWriting(654321, bothExisted(), "..", 2), run.out);
  EXPECT_EQ(0, run.status);
  Attrs expected = writtenAttrs("Alicia", false);
  expected["user.haiku.extra"] = "kept";
  EXPECT_EQ(expected, rawAttrs(root.host(dir + "/111")));
  EXPECT_EQ(0, sizeOf(root.host(dir + "/111")));
  EXPECT_EQ(stranger, rawAttrs(root.host(dir + "/42")));
}

TEST(IcbmWriterTest, WarningAppearsAboveOneHundredContacts) {
  for (int n : {0, 100, 101}) {
    SCOPED_TRACE(n);
    TempRoot root;
    root.writeFile(gimList(123456), numberedList(n));

    ToolRun run = runTool(usageExample, root.dir());

    EXPECT_EQ("\n" + gimReading(123456, n) + icbmWriting(654321, bothCreated(654321), std::string(n, '.'), n),
              run.out);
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

    EXPECT_EQ("\n" + gimReading(1, 1) + icbmWriting(row.target, bothCreated(row.target), ".", 1), run.out)
        << row.name;
    EXPECT_EQ(writtenAttrs("Zed", false), rawAttrs(root.host(contactsDir(row.target) + "/" + row.leaf)))
        << row.name;
  }
}

// Each status a directory creation can end in, made by failing the host
// call with the errno that maps onto it. Without its contacts directory the
// run fails before any person file is tried.
TEST(IcbmWriterTest, DirectoryCreationReportNamesEveryOutcome) {
  const std::string settingsCreated = "Directory " + settingsDir(654321) + " created successfully.\n";
  struct Row {
    const char* name;
    std::string fault;
    std::string messages;
  } rows[] = {
      {"settings denied", "mkdir:1:13",
       "Create access is denied in the specified path.\n"
       "The specified path does not exist or is an empty string.\n"},
      {"EINVAL", "mkdir:2:22",
       "Illegal path, file, dir, or link specified; may be NULL. path may be empty.\n"},
      {"EBUSY", "mkdir:2:16", "A busy node could not be accessed.\n"},
      {"ENOENT", "mkdir:2:2", "The specified path does not exist or is an empty string.\n"},
      {"EIO", "mkdir:2:5", "A file system error prevented the operation.\n"},
      {"EEXIST", "mkdir:2:17", "The file specified by path already exists. (This is okay)\n"},
      {"ELOOP", "mkdir:2:40", "A cyclic loop has been detected in the file system.\n"},
      {"ENAMETOOLONG", "mkdir:2:36", "The path specified is too long.\n"},
      {"ENOMEM", "mkdir:2:12", "Insufficient memory to perform the operation.\n"},
      {"EMFILE", "mkdir:2:24", "All file descriptors are in use (too many open files).\n"},
      {"ENFILE", "mkdir:2:23", "All file descriptors are in use (too many open files).\n"},
      {"EISDIR", "mkdir:2:21", "Can't replace a directory with a file.\n"},
      {"ENOTDIR", "mkdir:2:20", "A component of the path is not a directory.\n"},
      {"EROFS", "mkdir:2:30", "The volume is read-only.\n"},
      {"EACCES", "mkdir:2:13", "Create access is denied in the specified path.\n"},
      {"EPERM", "mkdir:2:1", "Create access is denied in the specified path.\n"},
      {"ENOSPC", "mkdir:2:28", "Hrmm\n"},
  };
  for (const Row& row : rows) {
    TempRoot root;
    root.writeFile(gimList(123456), "o111\tAlice\n");

    ToolRun run =
        runTool(usageExample, root.dir(), {"ROSTERHOP_FAULT=" + row.fault}, ROSTERHOP_FAULTY_BINARY);

    // A fault on the second creation comes after the first has succeeded.
    std::string dirMessages =
        row.fault.rfind("mkdir:2:", 0) == 0 ? settingsCreated + row.messages : row.messages;
    EXPECT_EQ("\n" + gimReading(123456, 1) + icbmWriterStart(654321) + "Okay!\n" + dirMessages, run.out)
        << row.name;
    EXPECT_EQ(1, run.status) << row.name;
    EXPECT_FALSE(root.exists(contactsDir(654321))) << row.name;
  }
}

// A contact that did not reach the disk whole is named, not counted, and
// fails the run; the others are still written.
TEST(IcbmWriterTest, PersonFilesThatCannotBeWrittenAreReported) {
  struct Row {
    const char* name;
    std::string fault;
    std::string progress;
    int wrote;
    std::vector<std::string> whole;
  } rows[] = {
      {"first contact's nickname", "setxattr:2:28", "Error writing contact 11.\n.", 1, {"22"}},
      {"last contact's last attribute", "setxattr:8:28", ".Error writing contact 22.\n", 1, {"11"}},
      {"no attributes on this file system",
       "setxattr:1:95:from",
       "Error writing contact 11.\nError writing contact 22.\n",
       0,
       {}},
  };
  for (const Row& row : rows) {
    TempRoot root;
    root.writeFile(gimList(123456), "O11\tAnn\no22\tBen\n");

    ToolRun run =
        runTool(usageExample, root.dir(), {"ROSTERHOP_FAULT=" + row.fault}, ROSTERHOP_FAULTY_BINARY);

    EXPECT_EQ(
        "\n" + gimReading(123456, 2) + icbmWriting(654321, bothCreated(654321), row.progress, row.wrote),
        run.out)
        << row.name;
    EXPECT_EQ(1, run.status) << row.name;
    for (const std::string& leaf : row.whole)
      EXPECT_EQ(writtenAttrs(leaf == "11" ? "Ann" : "Ben", leaf == "22"),
                rawAttrs(root.host(contactsDir(654321) + "/" + leaf)))
          << row.name << " " << leaf;
  }
}

TEST(IcbmWriterTest, PersonFileNameTakenByADirectoryIsReported) {
  TempRoot root;
  root.makeDirs(contactsDir(654321) + "/11");
  root.writeFile(gimList(123456), "O11\tAnn\no22\tBen\n");

  ToolRun run = runTool(usageExample, root.dir());

  EXPECT_EQ(
      "\n" + gimReading(123456, 2) + icbmWriting(654321, bothExisted(), "Error writing contact 11.\n.", 1),
      run.out);
  EXPECT_EQ(1, run.status);
  EXPECT_EQ(writtenAttrs("Ben", true), rawAttrs(root.host(contactsDir(654321) + "/22")));
}

TEST(IcbmWriterTest, HomeThatDoesNotOpenIsReportedAndTheWriterGoesOn) {
  TempRoot root;
  root.writeFile(gimList(123456), "o111\tAlice\n");

  // The Gim-ICQ list is the first file opened, "/boot/home" the second.
  ToolRun run = runTool(usageExample, root.dir(), {"ROSTERHOP_FAULT=open:2:13"}, ROSTERHOP_FAULTY_BINARY);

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
  ASSERT_EQ(0, symlink(root.host("/boot/home/elsewhere").c_str(), root.host(contactsDir(654321)).c_str()));
  root.writeFile(gimList(123456), "o111\tAlice\n");

  ToolRun run = runTool(usageExample, root.dir());

  EXPECT_EQ("\n" + gimReading(123456, 1) + icbmWriting(654321, bothExisted(), ".", 1), run.out);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(writtenAttrs("Alice", true), rawAttrs(root.host("/boot/home/elsewhere/111")));
}

}  // namespace
