// The Gim-ICQ list as the tool reads and writes it, run as a real process.
#include "gim/gim.h"

#include <fnmatch.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "gim/limits.h"
#include "support/forms.h"
#include "support/gim_rules.h"
#include "support/lock_holder.h"
#include "support/needs.h"
#include "support/outputs.h"
#include "support/run_tool.h"
#include "support/table.h"
#include "support/temp_root.h"

namespace {

int lineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Runs "1 gim to 2 gim", with fault (and a log of what fired) armed when given.
ToolRun copyOneToTwo(const TempRoot& root, const std::string& fault = "", const std::string& faultLog = "") {
  std::vector<std::string> env;
  if (!fault.empty()) env.push_back("ROSTERHOP_FAULT=" + fault);
  if (!faultLog.empty()) env.push_back("ROSTERHOP_FAULT_LOG=" + faultLog);
  return runTool({"1", "gim", "to", "2", "gim"}, root.dir(), env,
                 fault.empty() ? ROSTERHOP_BINARY : ROSTERHOP_FAULTY_BINARY);
}

const std::string sixAring = "\xC3\xA5\xC3\xA5\xC3\xA5\xC3\xA5\xC3\xA5\xC3\xA5";
const std::string sixCcedil = "\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7";

// An old target list, longer than any list a row below writes but the big one.
const std::string oldList = numberedList(40);

TEST(GimListTest, WorkedExamplesPrintAndWriteExactly) {
  struct Row {
    const char* name;
    int fuin, tuin;
    std::string list;
    std::string out;
  } rows[] = {
      {"three contacts", 123456, 654321, "o123456\tAlice\nO654321\tBob\no777\tCarol\n",
       "\nGrabbing Gim-ICQ List for 123456\nReading list... Done\n\n"
       "Read 3 contacts from Gim-ICQ : 123456\n\n\n"
       "Initialising writing of Gim-ICQ List for 654321\nWriting list... Done\n\n"
       "Wrote 3 contacts to Gim-ICQ UIN: 654321\n"},
      {"two contacts, 26 bytes", 123456, 654321, "o123456\tAlice\nO654321\tBob\n",
       "\nGrabbing Gim-ICQ List for 123456\nReading list.. Done\n\n"
       "Read 2 contacts from Gim-ICQ : 123456\n\n\n"
       "Initialising writing of Gim-ICQ List for 654321\nWriting list.. Done\n\n"
       "Wrote 2 contacts to Gim-ICQ UIN: 654321\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempRoot root;
    root.writeFile(gimList(row.fuin), row.list);
    ToolRun run = runTool({std::to_string(row.fuin), "gim", "to", std::to_string(row.tuin), "gim"}, root.dir());
    EXPECT_EQ(row.out, run.out);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(row.list, root.readFile(gimList(row.tuin)));
    EXPECT_EQ(row.list, root.readFile(gimList(row.fuin)));
  }
}

TEST(GimListTest, GimToGimWritesWhatTheLineRulesRead) {
  struct Row {
    const char* name;
    std::string list;     // the source list of UIN 1
    std::string written;  // the list of UIN 2 afterwards
  } rows[] = {
      {"lowercase flag first", "o5\tA\n", "o5\tA\n"},
      {"uppercase flag first", "O5\tA\n", "O5\tA\n"},
      {"no flag character", "5\tA\n", "O5\tA\n"},
      {"lowercase flag after the digits", "5o\tA\n", "o5\tA\n"},
      {"lowercase o later, uppercase O removed", "O12o3\tA\n", "o12\tA\n"},
      {"lowercase flag inside the digits", "12o3\tA\n", "o123\tA\n"},
      {"only the first O is removed", "OO5\tA\n", "O0\tA\n"},
      {"white space and sign before the digits", "o -42\tA\n", "o-42\tA\n"},
      {"empty UIN field", "\tA\n", "O0\tA\n"},
      {"white space after the flag, then the tab", "O \t5\n", "O0\t5\n"},
      {"UIN beyond the 32-bit range", "o99999999999\tA\nO-99999999999\tB\n", "o2147483647\tA\nO-2147483648\tB\n"},
      // UINs of each length up to and past the 32-bit range's ten digits,
      // and the bytes just outside '0' to '9' right after the digits.
      {"UINs of 7 to 10 digits", "o1234567\tA\nO12345678\tB\no123456789\tC\nO1234567890\tD\n4294967296\tE\n",
       "o1234567\tA\nO12345678\tB\no123456789\tC\nO1234567890\tD\nO2147483647\tE\n"},
      {"digits up to a byte next to the digits", "O12345678/\tA\no12:\tB\nO0000000012\tC\n1\xC2\xB2\tD\n",
       "O12345678\tA\no12\tB\nO12\tC\nO1\tD\n"},
      {"second line keeps its flag", "O1\tA\no2\tB\nO3\tC\n", "O1\tA\no2\tB\nO3\tC\n"},
      {"further tabs leave the nickname", "o1\tA\tB\t\tC\t\n", "o1\tABC\n"},
      {"an o in the nickname plays no part", "O1\tBob o\n", "O1\tBob o\n"},
      {"CR LF keeps the CR in the nickname", "o1\tA\r\nO2\tB\r\n", "o1\tA\r\nO2\tB\r\n"},
      {"six U+00E5 are text", "o1\tx" + sixAring + "y\nO2\t" + sixAring + "\n",
       "o1\tx" + sixAring + "y\nO2\t" + sixAring + "\n"},
      {"six U+00E7 are text", "o1\tx" + sixCcedil + "y\nO2\t" + sixCcedil + "\n",
       "o1\tx" + sixCcedil + "y\nO2\t" + sixCcedil + "\n"},
      {"a nickname ending in U+00E7", "o1\tK\xC4\xB1l\xC4\xB1\xC3\xA7\no2\tB\n",
       "o1\tK\xC4\xB1l\xC4\xB1\xC3\xA7\no2\tB\n"},
      {"a NUL ends the nickname", std::string("o1\tA\0B\tC\nO2\tD\n", 14), "o1\tA\nO2\tD\n"},
      {"a NUL in the UIN field ends the line's text",
       std::string("o12\0"
                   "3\tA\nO2\tB\n",
                   12),
       "o12\t\nO2\tB\n"},
      {"a line whose text a NUL empties holds no contact", std::string("\0o1\tA\nO2\tB\n", 11), "O2\tB\n"},
      {"a NUL ends a nickname that crosses chunk edges",
       "o1\t" + std::string(70000, 'x') + std::string(1, '\0') + std::string(70000, 'y') + "\nO2\tB\n",
       "o1\t" + std::string(70000, 'x') + "\nO2\tB\n"},
      {"final line without a line feed", "o1\tA\nO2\tB", "o1\tA\nO2\tB\n"},
      {"one line without a line feed", "o7\tA", "o7\tA\n"},
      {"empty file", "", ""},
      {"empty lines hold no contact", "\n\no1\tA\n\n\nO2\tB\n\n", "o1\tA\nO2\tB\n"},
      {"line without a tab is a UIN", "o12\n345\nO6", "o12\t\nO345\t\nO6\t\n"},
      {"end marker inside nicknames", "o1\tEND|||OF|||LIST\nO2\tmy END|||OF|||LIST\no3\tC\n",
       "o1\tEND|||OF|||LIST\nO2\tmy END|||OF|||LIST\no3\tC\n"},
      {"more than 5000 bytes and 511 lines", numberedList(3000), numberedList(3000)},
      // The list is read in chunks of 64 KiB: lines cross their edges.
      {"lines across chunk edges, last without a line feed", numberedList(9000) + "O9\tlast",
       numberedList(9000) + "O9\tlast\n"},
      {"a nickname longer than a chunk", "o1\t" + std::string(150000, 'x') + "\nO2\tB\n",
       "o1\t" + std::string(150000, 'x') + "\nO2\tB\n"},
      {"a first chunk of empty lines", std::string(70000, '\n') + "o1\tA\n" + numberedList(4000),
       "o1\tA\n" + numberedList(4000)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempRoot root;
    root.writeFile(gimList(1), row.list);
    root.writeFile(gimList(2), oldList);
    ToolRun run = copyOneToTwo(root);
    int count = lineCount(row.written);
    EXPECT_EQ("\n" + gimReading(1, count) + gimWriting(2, count), run.out);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(row.written, root.readFile(gimList(2)));
    EXPECT_EQ(row.written, gimListText(readGimList(row.list))) << "the rules, read plainly";
    EXPECT_EQ(row.list, root.readFile(gimList(1)));
    EXPECT_EQ((std::set<std::string>{"user-1", "user-2"}), entriesOf(root.host(gimDir())));
  }
}

TEST(GimListTest, ListCopiedOntoItselfLosesNothing) {
  TempRoot root;
  std::string list = numberedList(600) + "O42\tno line feed";
  root.writeFile(gimList(7), list);
  ToolRun run = runTool({"7", "gim", "to", "7", "gim"}, root.dir());
  EXPECT_EQ("\n" + gimReading(7, 601) + gimWriting(7, 601), run.out);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(list + "\n", root.readFile(gimList(7)));
  EXPECT_EQ(std::set<std::string>{"user-7"}, entriesOf(root.host(gimDir())));
}

// Ways to write the source list of UIN 1.
void noSource(const TempRoot&) {}
void smallSource(const TempRoot& root) { root.writeFile(gimList(1), "o1\tA\n"); }
void directorySource(const TempRoot& root) { root.makeDirs(gimList(1)); }
void fifoSource(const TempRoot& root) { mkfifo(root.host(gimList(1)).c_str(), 0644); }
// A line longer than the test build's strings hold, across chunks.
void longLineSource(const TempRoot& root) {
  root.writeFile(gimList(1), "o1\tA\no2\t" + std::string(300 * 1024, 'x') + "\n");
}
// A sparse list of 64 MiB whose first chunk is short lines: the space that
// chunk suggests for the table is more than the test build sizes it for. The
// NULs after them end their line's text, so that line is no longer than "o2\t".
void hugeSource(const TempRoot& root) {
  std::string lines;
  while (lines.size() < 70000) lines += "o1\t\n";
  root.writeFile(gimList(1), lines + "o2\t");
  ASSERT_EQ(0, truncate(root.host(gimList(1)).c_str(), 64LL << 20));
}

TEST(GimListTest, ReaderFailuresStopTheRunBeforeAnythingIsWritten) {
  const std::string opening = "\nGrabbing Gim-ICQ List for 1\nError opening contact list.\n";
  const std::string reading = "\nGrabbing Gim-ICQ List for 1\nError reading contact list.\n";
  struct Row {
    const char* name;
    bool withDirectory;  // the GimICQ directory and the old list of UIN 2
    void (*writeSource)(const TempRoot&);
    std::string fault;
    std::string out;
    const char* reason;
  } rows[] = {
      {"no GimICQ directory", false, noSource, "", opening, "No such file or directory"},
      {"no list file", true, noSource, "", opening, "No such file or directory"},
      {"a directory in the list's place", true, directorySource, "", opening, "is not a regular file"},
      {"a FIFO in the list's place, which must not wait for a writer", true, fifoSource, "", opening,
       "is not a regular file"},
      {"the list's status cannot be read", true, smallSource, "stat@user-1:1:5", opening, "Input/output error"},
      {"read error", true, smallSource, "read@user-1:1:5", reading, "Input/output error"},
      {"read error after the lines were read", true, smallSource, "read@user-1:2:5", reading, "Input/output error"},
      {"read error once the table was sized for a huge list", true, hugeSource, "read@user-1:3:5", reading,
       "Input/output error"},
      {"a line too long to hold", true, longLineSource, "", reading, "Cannot allocate memory"},
  };
  for (const Row& row : rows) {
    // A fault, or a limit only the test build's is small enough to reach.
    bool testBuild = !row.fault.empty() || row.writeSource == longLineSource;
    if (testBuild && onKitBuild()) continue;
    SCOPED_TRACE(row.name);
    TempRoot root;
    if (row.withDirectory) root.writeFile(gimList(2), oldList);
    row.writeSource(root);
    ToolRun run = runTool({"1", "gim", "to", "2", "gim"}, root.dir(), {"ROSTERHOP_FAULT=" + row.fault},
                          testBuild ? ROSTERHOP_FAULTY_BINARY : ROSTERHOP_BINARY);
    EXPECT_EQ(row.out, run.out);
    EXPECT_EQ(failureLine(root.dir(), gimList(1), row.reason), run.err);
    EXPECT_EQ(1, run.status);
    if (row.withDirectory)
      EXPECT_EQ(oldList, root.readFile(gimList(2)));
    else
      EXPECT_FALSE(root.exists(gimDir()));
  }
}

// A device is refused as a FIFO or a directory is, before it is read.
TEST(GimListTest, ADeviceInTheListsPlaceIsNotARegularFile) {
  NEEDS_ROOT("only root may make a device node");
  TempRoot root;
  root.writeFile(gimList(2), oldList);
  ASSERT_EQ(0, mknod(root.host(gimList(1)).c_str(), S_IFCHR | 0644, makedev(1, 3)));
  ToolRun run = copyOneToTwo(root);
  EXPECT_EQ("\nGrabbing Gim-ICQ List for 1\nError opening contact list.\n", run.out);
  EXPECT_EQ(failureLine(root.dir(), gimList(1), "is not a regular file"), run.err);
  EXPECT_EQ(1, run.status);
  EXPECT_EQ(oldList, root.readFile(gimList(2)));
}

TEST(GimListTest, WriterFailuresLeaveTheOldListAndNoStrayFile) {
  const std::string newList = ".user-2.rosterhop-*";
  struct Row {
    const char* name;
    std::string list;
    std::string fault;
    bool beforeWriting;  // fails before "Writing list" is printed
    const char* reason;
  } rows[] = {
      {"the only write", "o1\tA\nO2\tB\n", "write@" + newList + ":1:28", false, "No space left on device"},
      {"the second of two writes", numberedList(3000), "write@" + newList + ":2:28", false, "No space left on device"},
      {"the sync", "o1\tA\nO2\tB\n", "fsync@" + newList + ":1:5", false, "Input/output error"},
      {"the rename", "o1\tA\nO2\tB\n", "rename@" + newList + ":1:5", false, "Input/output error"},
      {"keeping the permission bits", "o1\tA\nO2\tB\n", "chmod@" + newList + ":1:1", true, "Operation not permitted"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempRoot root;
    root.writeFile(gimList(1), row.list);
    root.writeFile(gimList(2), oldList);
    chmod(root.host(gimList(2)).c_str(), 0640);
    std::string log = root.dir() + "/fault.log";
    ToolRun run = copyOneToTwo(root, row.fault, log);
    int count = lineCount(row.list);
    std::string writing = row.beforeWriting ? "" : "Writing list" + std::string(static_cast<size_t>(count), '.');
    EXPECT_EQ("\n" + gimReading(1, count) + gimWriterStart(2) + writing + "Error writing contact list.\n", run.out);
    EXPECT_EQ(failureLine(root.dir(), gimList(2), row.reason), run.err);
    EXPECT_EQ(1, run.status);
    std::string fired = "fired " + row.fault.substr(0, row.fault.find(':')) + "\n";
    std::replace(fired.begin(), fired.end(), '@', ' ');
    EXPECT_EQ(0, fnmatch(fired.c_str(), root.readFile("/fault.log").c_str(), 0)) << root.readFile("/fault.log");
    EXPECT_EQ(oldList, root.readFile(gimList(2)));
    EXPECT_EQ(0640u, permissionsOf(root.host(gimList(2))));
    EXPECT_EQ((std::set<std::string>{"user-1", "user-2"}), entriesOf(root.host(gimDir())));
  }
}

// Writes that put fewer bytes than asked are carried on to the end: the
// list is whole and byte for byte what an unhindered run writes.
TEST(GimListTest, ShortWritesStillWriteTheWholeList) {
  const std::string list = numberedList(3000);
  for (const char* fault : {"write@.user-2.rosterhop-*:1:short", "write@.user-2.rosterhop-*:1:short:from"}) {
    SCOPED_TRACE(fault);
    TempRoot root;
    root.writeFile(gimList(1), list);
    root.writeFile(gimList(2), oldList);
    ToolRun clean = copyOneToTwo(root);
    ASSERT_EQ(0, clean.status) << clean.err;
    root.writeFile(gimList(2), oldList);
    std::string log = root.dir() + "/fault.log";
    ToolRun run = copyOneToTwo(root, fault, log);
    EXPECT_EQ(clean.out, run.out);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(list, root.readFile(gimList(2)));
    EXPECT_NE(std::string::npos, root.readFile("/fault.log").find("fired write .user-2.rosterhop-"));
  }
}

// Before the new file is ready nothing is written: the old list is not
// replaced, and no new file is left.
TEST(GimListTest, NewListThatCannotBeMadeLeavesTheOldList) {
  struct Row {
    const char* name;
    const char* fault;
    std::string failedAt;  // the path standard error names
    const char* reason;
  } rows[] = {
      {"the old list cannot be opened", "open@user-2:1:13", gimList(2), "Permission denied"},
      {"the new file cannot be made", "open@.user-2.rosterhop-*:1:13", gimDir(), "Permission denied"},
      {"the old list cannot be locked", "flock@user-2:1:5", gimList(2), "Input/output error"},
      {"the new file cannot be locked", "flock@.user-2.rosterhop-*:1:5", gimDir(), "Input/output error"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempRoot root;
    root.writeFile(gimList(1), "o1\tA\n");
    root.writeFile(gimList(2), "O9\tOld\n");
    ToolRun run = copyOneToTwo(root, row.fault);
    EXPECT_EQ("\n" + gimReading(1, 1) + gimWriterStart(2) + "Error opening contact list for read / write.\n", run.out);
    EXPECT_EQ(failureLine(root.dir(), row.failedAt, row.reason), run.err);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("O9\tOld\n", root.readFile(gimList(2)));
    EXPECT_EQ((std::set<std::string>{"user-1", "user-2"}), entriesOf(root.host(gimDir())));
  }
}

TEST(GimListTest, WriterNeverCreatesTheGimICQDirectory) {
  TempRoot root;
  root.makeDirs(contactsDir(1));
  ToolRun run = runTool({"1", "icbm", "to", "2", "gim"}, root.dir());
  const std::string tail = gimWriterStart(2) + "Error opening contact list for read / write.\n";
  ASSERT_GE(run.out.size(), tail.size()) << run.out;
  EXPECT_EQ(tail, run.out.substr(run.out.size() - tail.size()));
  EXPECT_EQ(failureLine(root.dir(), gimDir(), "No such file or directory"), run.err);
  EXPECT_EQ(1, run.status);
  EXPECT_FALSE(root.exists(gimDir()));
}

TEST(GimListTest, ReplacedListKeepsItsPermissionBits) {
  const mode_t mask = umask(0);
  umask(mask);
  struct Row {
    const char* name;
    int oldMode;  // -1: no old list
    std::string fault;
    mode_t expected;
  } rows[] = {
      {"private list", 0600, "", 0600},
      {"group-readable list", 0640, "", 0640},
      {"read-only list", 0444, "", 0444},
      {"no old list", -1, "", static_cast<mode_t>(0666 & ~mask)},
      {"owner cannot be kept", 0600, "chown:1:1:from", 0600},
  };
  for (const Row& row : rows) {
    if (!row.fault.empty() && onKitBuild()) continue;
    SCOPED_TRACE(row.name);
    TempRoot root;
    root.writeFile(gimList(1), "o1\tA\n");
    if (row.oldMode >= 0) {
      root.writeFile(gimList(2), oldList);
      chmod(root.host(gimList(2)).c_str(), static_cast<mode_t>(row.oldMode));
    }
    ToolRun run = copyOneToTwo(root, row.fault);
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ("o1\tA\n", root.readFile(gimList(2)));
    EXPECT_EQ(row.expected, permissionsOf(root.host(gimList(2))));
  }
}

// A volume that keeps no permission bits (FAT through FUSE answers ENOSYS)
// takes the list with the bits it was made with, on either build.
TEST(GimListTest, AVolumeThatKeepsNoBitsTakesTheList) {
  NEEDS_STRACE();
  for (const char* err : {"ENOSYS", "EOPNOTSUPP"}) {
    SCOPED_TRACE(err);
    TempRoot root;
    root.writeFile(gimList(1), "o1\tA\n");
    root.writeFile(gimList(2), oldList);
    chmod(root.host(gimList(2)).c_str(), 0640);
    ToolRun run = runTool({"1", "gim", "to", "2", "gim"}, root.dir(), {}, ROSTERHOP_BINARY,
                          straceInjecting(std::string("fchmod,fchmodat:error=") + err));
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ("", run.err);
    EXPECT_EQ("o1\tA\n", root.readFile(gimList(2)));
    EXPECT_EQ(0600u, permissionsOf(root.host(gimList(2))));
  }
}

// The old list's owner is taken from one stat: a later stat that fails (the
// one that makes sure the list is still the file first opened) cannot hand the
// new list to whoever runs the tool, and leaves the old list.
TEST(GimListTest, ReplacedListKeepsItsOwnerAndGroup) {
  NEEDS_ROOT("only root may give a file to someone else");
  for (const char* fault : {"", "stat@user-2:3:5:from"}) {
    if (*fault && onKitBuild()) continue;
    SCOPED_TRACE(fault);
    TempRoot root;
    root.writeFile(gimList(1), "o1\tA\n");
    root.writeFile(gimList(2), oldList);
    ASSERT_EQ(0, chown(root.host(gimList(2)).c_str(), 4321, 8765));
    ToolRun run = copyOneToTwo(root, fault);
    EXPECT_EQ(*fault ? 1 : 0, run.status);
    EXPECT_EQ(*fault ? oldList : "o1\tA\n", root.readFile(gimList(2)));
    struct stat info {};
    ASSERT_EQ(0, stat(root.host(gimList(2)).c_str(), &info));
    EXPECT_EQ(4321u, info.st_uid);
    EXPECT_EQ(8765u, info.st_gid);
  }
}

// A table that no Gim-ICQ list can give: nicknames with tabs and line feeds,
// as another form may carry them, and alert values other than 0 and 1.
TEST(GimWriterTest, NicknamesNeverAddOrSplitLines) {
  TempRoot root;
  root.makeDirs(gimDir());
  const std::vector<Contact> table = {
      {1, "a\tb", 1}, {2, "c\nd\n", 0}, {3, "", 7}, {-4, "neg", -1}, {INT32_MIN, "min", 0}};
  loadTable(table);
  testing::internal::CaptureStdout();
  const Outcome outcome = writeToGim(9);
  std::fflush(stdout);
  EXPECT_EQ(gimWriting(9, 5), testing::internal::GetCapturedStdout());
  EXPECT_EQ(Outcome::Done, outcome.kind);
  const std::string written = "o1\ta b\nO2\tc d \no3\t\no-4\tneg\nO-2147483648\tmin\n";
  EXPECT_EQ(written, root.readFile(gimList(9)));
  EXPECT_EQ(written, gimListText(table)) << "the lines, written plainly";
}

// No line is ever dropped: a line is read and written whole, or the run
// stops. The test build's strings hold lines of smallLimits.lineBytes bytes,
// their line feed included; the bytes after a NUL are no part of the line.
TEST(GimListTest, LinesAtTheLimitOfAStringAreWrittenWholeOrStopTheRun) {
  const size_t limit = static_cast<size_t>(smallLimits.lineBytes);
  const std::string failedRead = "\nGrabbing Gim-ICQ List for 1\nError reading contact list.\n";
  const std::string failedWrite = gimWriterStart(2) + "Writing listError writing contact list.\n";
  struct Row {
    const char* name;
    std::string line;     // the source's one line, without its line feed
    std::string written;  // the new list of UIN 2; empty: the old one stays
    std::string out;
    const char* failedPath;
    const char* reason;
  } rows[] = {
      {"the longest line", "o1\t" + std::string(limit - 4, 'x'), "o1\t" + std::string(limit - 4, 'x') + "\n",
       "\n" + gimReading(1, 1) + gimWriting(2, 1), nullptr, nullptr},
      {"a line one byte longer", "o1\t" + std::string(limit - 3, 'x'), "", failedRead, "/user-1",
       "Cannot allocate memory"},
      {"a NUL early in a line longer than a string holds: only the bytes before it count",
       "o1\tA" + std::string(1, '\0') + std::string(limit, 'x'), "o1\tA\n", "\n" + gimReading(1, 1) + gimWriting(2, 1),
       nullptr, nullptr},
      {"a line the flag and UIN make too long", "\t" + std::string(limit - 2, 'x'), "",
       "\n" + gimReading(1, 1) + failedWrite, "/user-2", "Cannot allocate memory"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempRoot root;
    root.writeFile(gimList(1), row.line + "\n");
    root.writeFile(gimList(2), oldList);
    ToolRun run = runTool({"1", "gim", "to", "2", "gim"}, root.dir(), {}, ROSTERHOP_FAULTY_BINARY);
    EXPECT_EQ(row.out, run.out);
    EXPECT_EQ(row.failedPath ? failureLine(root.dir(), gimDir() + row.failedPath, row.reason) : "", run.err);
    EXPECT_EQ(row.failedPath ? 1 : 0, run.status);
    EXPECT_EQ(row.written.empty() ? oldList : row.written, root.readFile(gimList(2)));
    EXPECT_EQ((std::set<std::string>{"user-1", "user-2"}), entriesOf(root.host(gimDir())));
  }
}

// Killed writers leave their new files beside the list; the next writer of
// that list removes those whose writer is gone, and nothing else.
TEST(GimListTest, WriterRemovesLeftoversOfKilledRunsOnly) {
  TempRoot root;
  root.writeFile(gimList(1), "o1\tA\n");
  root.writeFile(gimList(2), oldList);
  const std::string gone1 = "/.user-2.rosterhop-99999-0";
  const std::string gone2 = "/.user-2.rosterhop-12345-3";
  const std::string live = "/.user-2.rosterhop-4242-0";
  const std::string otherList = "/.user-23.rosterhop-99999-0";
  for (const std::string& leaf : {gone1, gone2, live, otherList}) root.writeFile(gimDir() + leaf, "o9\tpart");
  LockHolder holder(root.host(gimDir() + live));

  ToolRun run = copyOneToTwo(root);

  EXPECT_EQ("\n" + gimReading(1, 1) + gimWriting(2, 1), run.out);
  EXPECT_EQ("", run.err);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("o1\tA\n", root.readFile(gimList(2)));
  EXPECT_EQ((std::set<std::string>{"user-1", "user-2", live.substr(1), otherList.substr(1)}),
            entriesOf(root.host(gimDir())));
  EXPECT_EQ("o9\tpart", root.readFile(gimDir() + live));
}

}  // namespace
