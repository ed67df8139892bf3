// The ICBM reader as a real process, writing what it read as a Gim-ICQ list:
// whole output, exit status and the list's lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "support/forms.h"
#include "support/outputs.h"
#include "support/run_tool.h"
#include "support/temp_root.h"

namespace {

using namespace std::string_literals;

// Most tests read list 777 as icbm and write list 111 as gim. The paths built with
// contactsDir(777) and gimList(111) must keep matching these numbers.
const std::vector<std::string> toGim{"777", "icbm", "to", "111", "gim"};

// Every directory entry is a contact, named by its leading number; the
// alert is off only for a first byte of 0 or "0".
TEST(IcbmReaderTest, EachEntryBecomesTheContactItsAttributesDescribe) {
  const std::string longName(150, 'n');
  // Each row pairs an entry's name and attributes with the one line it must give: o for alert on,
  // O for off, then the number, a tab and the nickname. Without an alert attribute the line has O,
  // as for 6. A number too large stops at 2147483647, a name without leading digits gives 0, and a
  // tab or line feed inside a nickname becomes a space, since either would break the line format.
  struct Row {
    const char* leaf;
    Attrs attrs;
    std::string line;
  } rows[] = {
      {"1",
       {{"user.haiku.META:nickname", typedString("One\0"s)}, {"user.haiku.BECQ:onlinealert", typedBool("1\0"s)}},
       "o1\tOne"},
      {"2",
       {{"user.haiku.META:nickname", typedString("Two\0"s)}, {"user.haiku.BECQ:onlinealert", typedBool("0\0"s)}},
       "O2\tTwo"},
      {"3", {{"user.haiku.BECQ:onlinealert", typedBool("\x01"s)}}, "o3\t"},
      {"4", {{"user.haiku.BECQ:onlinealert", typedBool("\0"s)}}, "O4\t"},
      {"5", {{"user.haiku.BECQ:onlinealert", typedBool("Y"s)}}, "o5\t"},
      {"6", {{"user.haiku.META:nickname", typedString(longName + '\0')}}, "O6\t" + longName},
      {"7", {{"user.haiku.META:nickname", typedString("Without NUL"s)}}, "O7\tWithout NUL"},
      {"8", {{"user.haiku.META:nickname", typedString("Up to\0 the first NUL\0"s)}}, "O8\tUp to"},
      {"9", {{"user.haiku.META:nickname", typed(0x4D494D45, "Any type\0"s)}}, "O9\tAny type"},
      {"10", {{"user.haiku.META:nickname", typedString("Tab\there\0"s)}}, "O10\tTab here"},
      {"11", {{"user.haiku.META:nickname", typedString("Line\nfeed\0"s)}}, "O11\tLine feed"},
      {"12",
       {{"user.haiku.META:nickname", typedString("J\xC3\xB6rg \xE2\x98\x85\0"s)}},
       "O12\tJ\xC3\xB6rg \xE2\x98\x85"},
      {"-3", {{"user.haiku.META:nickname", typedString("Negative\0"s)}}, "O-3\tNegative"},
      {"99999999999", {}, "O2147483647\t"},
      {"123abc", {{"user.haiku.META:nickname", typedString("Digits first\0"s)}}, "O123\tDigits first"},
      {"notes", {}, "O0\t"},
  };
  TempRoot root;
  root.makeDirs(gimDir());
  // A multiset, because "notes" and the subdirectory below both give "O0\t": a plain set would not
  // notice if one of the two were lost.
  std::multiset<std::string> expected;
  for (const Row& row : rows) {
    makePerson(root, contactsDir(777) + "/" + row.leaf, row.attrs);
    expected.insert(row.line);
  }
  // A directory is an entry like any other. Its name has no leading number and it has no
  // attributes, hence number 0, alert off and an empty nickname.
  root.makeDirs(contactsDir(777) + "/subdirectory");
  expected.insert("O0\t");
  // 16 rows and the subdirectory make 17, which is both the number of dots expected and the count
  // reported by reader and writer.
  int n = static_cast<int>(expected.size());

  ToolRun run = runTool(toGim, root.dir());

  EXPECT_EQ("\n" + icbmReading(777, std::string(n, '.'), n, n) + gimWriting(111, n), run.out);
  EXPECT_EQ(0, run.status);
  // Compared without regard to order, since a directory does not list its entries in a fixed one.
  EXPECT_EQ(expected, lineSetOf(root.readFile(gimList(111))));
}

// A link is a node of its own, dangling or not, and carries no attributes:
// nothing is read through it.
TEST(IcbmReaderTest, LinkIsAContactWithoutAttributes) {
  TempRoot root;
  root.makeDirs(contactsDir(777));
  root.makeDirs(gimDir());
  // This person has a nickname, so that attributes taken from it would show in the line of 556,
  // which is expected to be empty after the tab.
  makePerson(root, "/boot/home/elsewhere", writtenAttrs("Through the link", true));
  ASSERT_EQ(0, symlink("nowhere", root.host(contactsDir(777) + "/555").c_str()));
  ASSERT_EQ(0, symlink("/boot/home/elsewhere", root.host(contactsDir(777) + "/556").c_str()));

  ToolRun run = runTool(toGim, root.dir());

  EXPECT_EQ("\n" + icbmReading(777, "..", 2, 2) + gimWriting(111, 2), run.out);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(lineSetOf("O555\t\nO556\t\n"), lineSetOf(root.readFile(gimList(111))));
}

// A person file is read under a shared lock; one that cannot be locked (on
// a volume without locks, or where the system refuses the lock) is read as
// it is, as a link is.
TEST(IcbmReaderTest, PersonFileThatCannotBeLockedIsReadAsItIs) {
  const char* faults[] = {
      "flock@5:1:37",  // ENOLCK: no locks there
      "flock@5:1:5",
  };
  for (const char* fault : faults) {
    SCOPED_TRACE(fault);
    TempRoot root;
    root.makeDirs(gimDir());
    makePerson(root, contactsDir(777) + "/5", writtenAttrs("Alice", true));

    ToolRun run = runTool(toGim, root.dir(), {"ROSTERHOP_FAULT="s + fault, "ROSTERHOP_FAULT_LOG=" + root.host("/log")},
                          ROSTERHOP_FAULTY_BINARY);

    EXPECT_EQ("fired flock 5\n", root.readFile("/log"));
    EXPECT_EQ("\n" + icbmReading(777, ".", 1, 1) + gimWriting(111, 1), run.out);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("o5\tAlice\n", root.readFile(gimList(111)));
  }
}

// A contact whose details cannot be read would come out nameless and
// silent and replace what the target knew of it: the run stops first.
TEST(IcbmReaderTest, DetailsThatCannotBeReadStopTheRun) {
  const std::string reading = "\n" + icbmReaderStart(777) + "\nReading contact list";
  struct Row {
    const char* name;
    // The parts are the call, the entry it is made on, which such call fails, and the errno. In
    // "getxattr@5:2:13" the second attribute read on contact 5 fails with errno 13, "Permission
    // denied".
    const char* fault;
    std::string out;
    const char* reason;
  } rows[] = {
      {"the person file", "open@5:1:24", reading + "Node was not okay. Odd\nError reading contact list.\n",
       "Too many open files"},
      // The nickname is the first attribute read, the alert the next.
      {"the nickname", "getxattr@5:1:5", reading + "Error reading contact list.\n", "Input/output error"},
      {"the alert", "getxattr@5:2:5", reading + "Error reading contact list.\n", "Input/output error"},
      {"the alert, denied", "getxattr@5:2:13", reading + "Error reading contact list.\n", "Permission denied"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempRoot root;
    // The same contact stands in source and target under different names, so that a run which
    // wrote anything for it would change Old Alice.
    makePerson(root, contactsDir(777) + "/5", writtenAttrs("Alice", true));
    makePerson(root, contactsDir(111) + "/5", writtenAttrs("Old Alice", false));

    ToolRun run = runTool({"777", "icbm", "to", "111", "icbm"}, root.dir(), {"ROSTERHOP_FAULT="s + row.fault},
                          ROSTERHOP_FAULTY_BINARY);

    EXPECT_EQ(row.out, run.out);
    // Standard output only says that reading failed; the error output names the contact in the
    // source and the reason.
    EXPECT_EQ(failureLine(root.dir(), contactsDir(777) + "/5", row.reason), run.err);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(writtenAttrs("Old Alice", false), rawAttrs(root.host(contactsDir(111) + "/5")));
  }
}

// A source that is not there must never empty the target.
TEST(IcbmReaderTest, ContactsDirectoryThatDoesNotOpenStopsTheRun) {
  struct Row {
    const char* name;
    bool contactsIsAFile;
    const char* targetKeyword;
    const char* reason;
  } rows[] = {
      {"missing, to gim", false, "gim", "No such file or directory"},
      {"missing, to icbm", false, "icbm", "No such file or directory"},
      {"a plain file, to gim", true, "gim", "Not a directory"},
  };
  for (const Row& row : rows) {
    TempRoot root;
    if (row.contactsIsAFile) root.writeFile(contactsDir(777), "");
    // Both kinds of target are filled for every row, whichever the keyword picks, and both must
    // come through unchanged.
    root.writeFile(gimList(111), "o5\tKept\n");
    Attrs kept = {{"user.haiku.META:nickname", typedString("Kept\0"s)}};
    makePerson(root, contactsDir(111) + "/5", kept);

    ToolRun run = runTool({"777", "icbm", "to", "111", row.targetKeyword}, root.dir());

    // The run ends before "Reading contact list" is printed, unlike a failure once the directory
    // is open.
    EXPECT_EQ("\n" + icbmReaderStart(777) + "Error opening contact list.\n", run.out) << row.name;
    EXPECT_EQ(failureLine(root.dir(), contactsDir(777), row.reason), run.err) << row.name;
    EXPECT_EQ(1, run.status) << row.name;
    EXPECT_EQ("o5\tKept\n", root.readFile(gimList(111))) << row.name;
    EXPECT_EQ(kept, rawAttrs(root.host(contactsDir(111) + "/5"))) << row.name;
  }
}

// A listing that fails part way would carry only some of the contacts: the
// run stops at the failed read, after the dots of the contacts read so far.
TEST(IcbmReaderTest, DirectoryThatCannotBeListedStopsTheRun) {
  const std::string reading = "\n" + icbmReaderStart(777) + "\nReading contact list";
  struct Row {
    // The dots must number at least dotsAtLeast and fewer than dotsBelow: 0 and 1 allow none, 2
    // and 3 exactly two, 1 and 160 some but not all. With two entries the first read yields both,
    // so failing the second leaves two dots. A fault ending in ":from" also fails every later
    // read, so the run must stop whether or not a retry would succeed.
    const char* name;
    int entries;  // 160 of these long names take more than one host read
    const char* fault;
    size_t dotsAtLeast;
    size_t dotsBelow;
  } rows[] = {
      {"the first read", 2, "readdir@contacts:1:5", 0, 1},
      {"the first read, and every later one", 2, "readdir@contacts:1:5:from", 0, 1},
      {"the read that would find the end", 2, "readdir@contacts:2:5", 2, 3},
      {"a read between entries", 160, "readdir@contacts:2:5", 1, 160},
      {"a read between entries, and every one after it", 160, "readdir@contacts:2:5:from", 1, 160},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempRoot root;
    // Names of 201 to 203 bytes take 224 bytes each as Linux directory records, 35,840 for 160 of
    // them.
    for (int n = 0; n < row.entries; ++n)
      makePerson(root, contactsDir(777) + "/" + std::to_string(n) + std::string(200, 'x'));
    root.writeFile(gimList(111), "o5\tKept\n");

    ToolRun run = runTool(toGim, root.dir(), {"ROSTERHOP_FAULT="s + row.fault}, ROSTERHOP_FAULTY_BINARY);

    const std::string error = "Error reading contact list.\n";
    // Must be an ASSERT: with shorter output the unsigned subtractions below would wrap around,
    // and substr would throw.
    ASSERT_GE(run.out.size(), reading.size() + error.size()) << run.out;
    EXPECT_EQ(reading, run.out.substr(0, reading.size()));
    EXPECT_EQ(error, run.out.substr(run.out.size() - error.size()));
    // Whatever lies between the fixed start and the error line; the next check makes sure that it
    // is nothing but dots.
    size_t dots = run.out.size() - reading.size() - error.size();
    EXPECT_EQ(std::string(dots, '.'), run.out.substr(reading.size(), dots));
    EXPECT_GE(dots, row.dotsAtLeast);
    EXPECT_LT(dots, row.dotsBelow);
    // The failure is laid to the directory, not to the last contact read.
    EXPECT_EQ(failureLine(root.dir(), contactsDir(777), "Input/output error"), run.err);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("o5\tKept\n", root.readFile(gimList(111)));
  }
}

// An empty source that opens and reads to its end is a valid list: the run succeeds and the
// target's old line goes, whereas a source that fails to open or read leaves it in place.
TEST(IcbmReaderTest, EmptyContactsDirectoryIsAnEmptyList) {
  TempRoot root;
  root.makeDirs(contactsDir(777));
  root.writeFile(gimList(111), "o5\tReplaced\n");

  ToolRun run = runTool(toGim, root.dir());

  EXPECT_EQ("\n" + icbmReading(777, "", 0, 0) + gimWriting(111, 0), run.out);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("", root.readFile(gimList(111)));
}

}  // namespace
