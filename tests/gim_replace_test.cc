// A Gim-ICQ list is replaced where it lies, with what it carries: a list
// that is a link is replaced where the link leads and the link stays, one
// with several names keeps the old list under the others, and the new list
// carries every attribute of the old one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/forms.h"
#include "support/needs.h"
#include "support/outputs.h"
#include "support/run_tool.h"
#include "support/temp_root.h"

namespace {

using namespace std::string_literals;

const char oldList[] = "O9\tOld\n";
const char newList[] = "o1\tA\n";

ToolRun copyOneToTwo(const TempRoot& root, const std::vector<std::string>& env = {},
                     const ToolBuild& build = ROSTERHOP_BINARY, const std::vector<std::string>& under = {}) {
  return runTool({"1", "gim", "to", "2", "gim"}, root.dir(), env, build, under);
}

// Copies UIN 1 to UIN 2 under strace, which holds the run for a second
// and a half as it enters the calls held ("flock:when=1"), and does meanwhile
// half a second into the run.
ToolRun copyOneToTwoHeld(const TempRoot& root, const std::string& held, const std::function<void()>& meanwhile) {
  Child run(
      toolCommand({"1", "gim", "to", "2", "gim"}, ROSTERHOP_BINARY, straceInjecting(held + ":delay_enter=1500000")),
      root.dir());
  run.release();
  const struct timespec pause = {0, 500L * 1000 * 1000};
  nanosleep(&pause, nullptr);
  meanwhile();
  return run.wait();
}

std::string linkOf(const TempRoot& root, const std::string& beosPath) {
  char target[PATH_MAX];
  ssize_t length = readlink(root.host(beosPath).c_str(), target, sizeof target);
  return length < 0 ? "" : std::string(target, static_cast<size_t>(length));
}

// A list that is a symbolic link, relative or through a chain of links, is
// replaced where the link leads: in that file's directory, with its bits,
// and nothing left beside it; the link stays a link.
TEST(GimReplaceTest, ALinkedListIsReplacedWhereTheLinkLeads) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // BeOS path, target
    std::string file;                                        // where the list lies
  } rows[] = {
      {"a link beside the lists", {{gimList(2), "lists/mine"}}, gimDir() + "/lists/mine"},
      {"a link up and over", {{gimList(2), "../../../elsewhere"}}, "/boot/home/elsewhere"},
      {"a chain of links",
       {{gimList(2), "hop"}, {gimDir() + "/hop", "lists/next"}, {gimDir() + "/lists/next", "mine"}},
       gimDir() + "/lists/mine"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempRoot root;
    root.writeFile(gimList(1), newList);
    root.writeFile(row.file, oldList);
    chmod(root.host(row.file).c_str(), 0640);
    for (const auto& [path, target] : row.links) ASSERT_EQ(0, symlink(target.c_str(), root.host(path).c_str()));
    const std::string fileDir = row.file.substr(0, row.file.rfind('/'));
    const std::set<std::string> beside = entriesOf(root.host(fileDir));

    ToolRun run = copyOneToTwo(root);

    EXPECT_EQ("\n" + gimReading(1, 1) + gimWriting(2, 1), run.out);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(newList, root.readFile(row.file));
    EXPECT_EQ(0640u, permissionsOf(root.host(row.file)));
    for (const auto& [path, target] : row.links) EXPECT_EQ(target, linkOf(root, path));
    EXPECT_EQ(beside, entriesOf(root.host(fileDir)));
  }
}

// Once the link is followed, a failure names the file where the link leads,
// where it failed, rather than the link.
TEST(GimReplaceTest, AFailureOfALinkedListNamesTheFileWhereTheLinkLeads) {
  const std::string opening = "Error opening contact list for read / write.\n";
  const std::string writing = "Writing list.Error writing contact list.\n";
  struct Row {
    const char* name;
    const char* fault;     // on the seam
    const char* injected;  // by strace, on either build
    std::string out;       // after the writer's first line
    const char* reason;
  } rows[] = {
      {"the old list cannot be opened", "open@mine:1:13", "", opening, "Permission denied"},
      {"the new list cannot be synced", "fsync:1:5", "", writing, "Input/output error"},
      {"the rename fails", "", "rename,renameat,renameat2:error=EIO", writing, "Input/output error"},
  };
  for (const Row& row : rows) {
    if (*row.fault && onKitBuild()) continue;
    if (*row.injected) {
      NEEDS_STRACE();
    }
    SCOPED_TRACE(row.name);
    TempRoot root;
    root.writeFile(gimList(1), newList);
    root.writeFile(gimDir() + "/lists/mine", oldList);
    ASSERT_EQ(0, symlink("lists/mine", root.host(gimList(2)).c_str()));

    ToolRun run = *row.fault ? copyOneToTwo(root, {"ROSTERHOP_FAULT="s + row.fault}, ROSTERHOP_FAULTY_BINARY)
                             : copyOneToTwo(root, {}, ROSTERHOP_BINARY, straceInjecting(row.injected));

    EXPECT_EQ("\n" + gimReading(1, 1) + gimWriterStart(2) + row.out, run.out);
    EXPECT_EQ(failureLine(root.dir(), gimDir() + "/lists/mine", row.reason), run.err);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(oldList, root.readFile(gimDir() + "/lists/mine"));
    EXPECT_EQ((std::set<std::string>{"mine"}), entriesOf(root.host(gimDir() + "/lists")));
  }
}

// A link that leads nowhere, or to anything but a plain file, is no list
// to replace: nothing is made anywhere, and the run stops.
TEST(GimReplaceTest, ALinkToNoPlainFileIsRefused) {
  struct Row {
    const char* name;
    std::string target;
    const char* reason;
  } rows[] = {
      {"leads nowhere", "lists/missing", "No such file or directory"},
      {"leads to a directory", "lists", "Is a directory"},
      {"leads to a FIFO", "lists/fifo", "Invalid argument"},
      {"loops", "user-2", "Too many levels of symbolic links"},
      // An absolute target is a BeOS path: the host's file of that name is
      // not reached, but on Haiku's kits the root is the host's own.
      {"leads to a host path", "/etc/hostname", "No such file or directory"},
  };
  for (const Row& row : rows) {
    if (row.target[0] == '/' && onKitBuild()) continue;
    SCOPED_TRACE(row.name);
    TempRoot root;
    root.writeFile(gimList(1), newList);
    root.makeDirs(gimDir() + "/lists");
    ASSERT_EQ(0, mkfifo(root.host(gimDir() + "/lists/fifo").c_str(), 0600));
    ASSERT_EQ(0, symlink(row.target.c_str(), root.host(gimList(2)).c_str()));

    ToolRun run = copyOneToTwo(root);

    EXPECT_EQ("\n" + gimReading(1, 1) + gimWriterStart(2) + "Error opening contact list for read / write.\n", run.out);
    EXPECT_EQ(failureLine(root.dir(), gimList(2), row.reason), run.err);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(row.target, linkOf(root, gimList(2)));
    EXPECT_EQ((std::set<std::string>{"user-1", "user-2", "lists"}), entriesOf(root.host(gimDir())));
    EXPECT_EQ((std::set<std::string>{"fifo"}), entriesOf(root.host(gimDir() + "/lists")));
  }
}

// A directory, a FIFO or a device at the list's name is no list to
// replace, and standard error says so rather than give a reason of the
// system's that would point elsewhere; nothing is made.
TEST(GimReplaceTest, AListThatIsNoRegularFileIsRefused) {
  struct Row {
    const char* name;
    mode_t mode;
    bool oursOnly;  // a device takes root, and the kit's runs give none
  } rows[] = {
      {"a directory", S_IFDIR | 0700, false},
      {"a FIFO", S_IFIFO | 0600, false},
      {"a device", S_IFCHR | 0600, true},
  };
  for (const Row& row : rows) {
    if (row.oursOnly && onKitBuild()) continue;
    // The last row: the others have run by then.
    if (row.oursOnly) {
      NEEDS_ROOT("only root may make a device node");
    }
    SCOPED_TRACE(row.name);
    TempRoot root;
    root.writeFile(gimList(1), newList);
    const std::string list = root.host(gimList(2));
    ASSERT_EQ(0, S_ISDIR(row.mode) ? mkdir(list.c_str(), row.mode) : mknod(list.c_str(), row.mode, makedev(1, 3)));

    ToolRun run = copyOneToTwo(root);

    EXPECT_EQ("\n" + gimReading(1, 1) + gimWriterStart(2) + "Error opening contact list for read / write.\n", run.out);
    EXPECT_EQ(failureLine(root.dir(), gimList(2), "is not a regular file"), run.err);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ((std::set<std::string>{"user-1", "user-2"}), entriesOf(root.host(gimDir())));
  }
}

// Where a linked list lies is found once, as its directory and its name,
// and what is replaced is that file, never one named after the path its node
// had: another run that replaces the list while this one reads the link
// (strace holds this run there) leaves this run to replace the list after
// it, and a file named as a replaced node's path reads stays as it was.
TEST(GimReplaceTest, ALinkedListReplacedMeanwhileByAnotherRunIsReplacedWhereItLies) {
  NEEDS_STRACE();
  TempRoot root;
  const std::string lists = gimDir() + "/lists";
  root.writeFile(gimList(1), newList);
  root.writeFile(gimList(3), "o3\tC\n");
  root.writeFile(lists + "/mine", oldList);
  root.writeFile(lists + "/mine (deleted)", "kept");
  ASSERT_EQ(0, symlink("lists/mine", root.host(gimList(2)).c_str()));

  ToolRun other;
  ToolRun run = copyOneToTwoHeld(root, "readlink,readlinkat", [&] {
    other = runTool({"3", "gim", "to", "2", "gim"}, root.dir());
  });

  EXPECT_EQ(0, other.status) << other.err;
  EXPECT_EQ("\n" + gimReading(1, 1) + gimWriting(2, 1), run.out);
  EXPECT_EQ("", run.err);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(newList, root.readFile(lists + "/mine"));
  EXPECT_EQ("kept", root.readFile(lists + "/mine (deleted)"));
  EXPECT_EQ((std::set<std::string>{"mine", "mine (deleted)"}), entriesOf(root.host(lists)));
  EXPECT_EQ("lists/mine", linkOf(root, gimList(2)));
}

// The list's directory, renamed while the run holds it (strace holds the run
// at its lock on the old list): our layer goes on in the directory it holds
// and replaces the list there; Haiku's kits find a directory again by its
// path, which now leads nowhere, and the run stops. Either way the list is
// whole, old or new, and nothing is left beside it.
TEST(GimReplaceTest, AListWhoseDirectoryIsRenamedMeanwhileIsReplacedThereOrLeft) {
  NEEDS_STRACE();
  TempRoot root;
  root.writeFile(gimList(1), newList);
  root.writeFile(gimDir() + "/lists/mine", oldList);
  ASSERT_EQ(0, symlink("lists/mine", root.host(gimList(2)).c_str()));

  ToolRun run = copyOneToTwoHeld(root, "flock:when=1", [&] {
    ASSERT_EQ(0, rename(root.host(gimDir() + "/lists").c_str(), root.host(gimDir() + "/moved").c_str()));
  });

  EXPECT_EQ(std::set<std::string>{"mine"}, entriesOf(root.host(gimDir() + "/moved")));
  if (onKitBuild()) {
    // A held run's line names the path as the kit's run sees it, under /boot.
    EXPECT_NE(std::string::npos, run.err.find(gimList(2) + ": No such file or directory\n")) << run.err;
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(oldList, root.readFile(gimDir() + "/moved/mine"));
  } else {
    EXPECT_EQ("\n" + gimReading(1, 1) + gimWriting(2, 1), run.out);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(newList, root.readFile(gimDir() + "/moved/mine"));
  }
}

// Nothing is read from /proc: a linked list is replaced where it lies in a
// mount namespace whose /proc is an empty tmpfs (where AddressSanitizer,
// which needs /proc, runs the tool, only the tool's list of descriptors is
// covered).
TEST(GimReplaceTest, ALinkedListIsReplacedWithoutProc) {
  NEEDS_ROOT("a mount namespace of its own, its /proc covered by a tmpfs");
#ifdef __SANITIZE_ADDRESS__
  const std::string covered = "/proc/$$/fd";
#else
  const std::string covered = "/proc";
#endif
  TempRoot root;
  const std::string lists = gimDir() + "/lists";
  root.writeFile(gimList(1), newList);
  root.writeFile(lists + "/mine", oldList);
  ASSERT_EQ(0, symlink("lists/mine", root.host(gimList(2)).c_str()));

  ToolRun run =
      copyOneToTwo(root, {}, ROSTERHOP_BINARY,
                   {"unshare", "-m", "sh", "-c", "mount -t tmpfs none " + covered + " && exec \"$0\" \"$@\""});

  EXPECT_EQ("\n" + gimReading(1, 1) + gimWriting(2, 1), run.out);
  EXPECT_EQ("", run.err);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(newList, root.readFile(lists + "/mine"));
  EXPECT_EQ(std::set<std::string>{"mine"}, entriesOf(root.host(lists)));
}

// A list with another name too is replaced by a rename: the other name
// keeps the old list.
TEST(GimReplaceTest, AListsOtherNamesKeepTheOldList) {
  TempRoot root;
  root.writeFile(gimList(1), newList);
  root.writeFile(gimList(2), oldList);
  ASSERT_EQ(0, link(root.host(gimList(2)).c_str(), root.host(gimDir() + "/kept").c_str()));

  ToolRun run = copyOneToTwo(root);

  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ(newList, root.readFile(gimList(2)));
  EXPECT_EQ(oldList, root.readFile(gimDir() + "/kept"));
}

// A replaced list keeps who may read and write it: the old list's access
// ACL goes to the new one, whose bits are the old ones, mask and all; an old
// list without an ACL leaves the new one without, whatever default ACL its
// directory has; and where the ACL cannot be carried, the list is not
// replaced.
TEST(GimReplaceTest, TheNewListKeepsTheOldListsAccessControl) {
  const std::string oneMoreUser = aclGranting(6, 4, 0, 1234, 6);
  struct Row {
    const char* name;
    std::string oldAcl;      // none: no ACL
    std::string defaultAcl;  // of the Gim-ICQ directory; none: no default ACL
    const char* fault;       // on the seam
    const char* reason;      // none: the list is replaced
  } rows[] = {
      {"an ACL granting one more user", oneMoreUser, "", "", nullptr},
      {"no ACL, in a directory whose default ACL grants another user", "", aclGranting(6, 6, 6, 1234, 7), "", nullptr},
      {"an ACL that cannot be carried", oneMoreUser, "", "setxattr:1:5", "Input/output error"},
  };
  for (const Row& row : rows) {
    if (*row.fault && onKitBuild()) continue;
    SCOPED_TRACE(row.name);
    TempRoot root;
    root.writeFile(gimList(1), newList);
    root.writeFile(gimList(2), oldList);
    ASSERT_EQ(0, chmod(root.host(gimList(2)).c_str(), 0640));
    if (!row.oldAcl.empty()) writeRawXattr(root.host(gimList(2)), accessAcl, row.oldAcl);
    if (!row.defaultAcl.empty()) writeRawXattr(root.host(gimDir()), "system.posix_acl_default", row.defaultAcl);
    const mode_t oldBits = permissionsOf(root.host(gimList(2)));

    ToolRun run = *row.fault ? copyOneToTwo(root, {"ROSTERHOP_FAULT="s + row.fault}, ROSTERHOP_FAULTY_BINARY)
                             : copyOneToTwo(root);

    EXPECT_EQ(row.oldAcl, accessAclOf(root.host(gimList(2))));
    EXPECT_EQ(oldBits, permissionsOf(root.host(gimList(2))));
    if (row.reason) {
      EXPECT_EQ("\n" + gimReading(1, 1) + gimWriterStart(2) + "Error writing contact list.\n", run.out);
      EXPECT_EQ(failureLine(root.dir(), gimList(2), row.reason), run.err);
      EXPECT_EQ(1, run.status);
      EXPECT_EQ(oldList, root.readFile(gimList(2)));
      EXPECT_EQ((std::set<std::string>{"user-1", "user-2"}), entriesOf(root.host(gimDir())));
    } else {
      EXPECT_EQ("", run.err);
      EXPECT_EQ(0, run.status);
      EXPECT_EQ(newList, root.readFile(gimList(2)));
    }
  }
}

// The new list carries every attribute of the old one, also where the old
// list's bits forbid writing; extended attributes outside Haiku's are no
// attributes, and are not carried.
TEST(GimReplaceTest, TheNewListCarriesTheOldListsAttributes) {
  const Attrs carried = {{xattrOf("BEOS:TYPE"), typedMimeString("text/plain")},
                         {xattrOf("Tracker:pos"), typed(0x42505452, std::string("\0\1\2\3", 4))},
                         {xattrOf("empty"), typed(0, "")}};
  // An attribute with no data is carried too, also when it is the first met.
  const Attrs emptyAlone = {{xattrOf("empty"), typed(0, "")}};
  for (const auto& [bits, attrs] : {std::pair{0600, carried}, {0444, carried}, {0600, emptyAlone}}) {
    SCOPED_TRACE("bits " + std::to_string(bits) + ", " + std::to_string(attrs.size()) + " attributes");
    TempRoot root;
    root.writeFile(gimList(1), newList);
    makePerson(root, gimList(2), attrs, oldList);
    ASSERT_EQ(0, setxattr(root.host(gimList(2)).c_str(), "user.other", "x", 1, 0));
    chmod(root.host(gimList(2)).c_str(), bits);

    ToolRun run = copyOneToTwo(root);

    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(newList, root.readFile(gimList(2)));
    EXPECT_EQ(attrs, rawAttrs(root.host(gimList(2))));
    EXPECT_EQ(-1, getxattr(root.host(gimList(2)).c_str(), "user.other", nullptr, 0));
    EXPECT_EQ(bits, permissionsOf(root.host(gimList(2))));
  }
}

// An attribute that cannot be copied stops the write as a failed write
// does: the old list stays, and nothing beside it, and standard error names
// the attribute, so that its user can see what holds the list back. A volume
// that holds no attributes has none to copy, and takes the list.
TEST(GimReplaceTest, AttributesThatCannotBeCopiedStopTheWrite) {
  NEEDS_STRACE();
  const Attrs typeOnly = {{xattrOf("BEOS:TYPE"), typedMimeString("text/plain")}};
  struct Row {
    const char* name;
    Attrs attrs;           // of the old list
    std::string fault;     // on the seam
    std::string injected;  // by strace, on either build
    std::string reason;    // none: the list is written
  } rows[] = {
      {"the listing fails", typeOnly, "", "flistxattr:error=EIO", "Input/output error"},
      {"a value cannot be read", typeOnly, "getxattr@user-2:1:5", "", "attribute BEOS:TYPE: Input/output error"},
      {"a value cannot be written", typeOnly, "setxattr:1", "", "attribute BEOS:TYPE: No space left on device"},
      // Shorter than a type code: no attribute at all to our layer, one that
      // fails to Haiku's kits, which say so on a line of their own.
      {"a value shorter than its type code",
       {{xattrOf("short"), "ab"}},
       "",
       "",
       onKitBuild() ? "attribute short: Unknown error -1" : "attribute short: No such file or directory"},
      {"the volume holds no attributes", typeOnly, "", "flistxattr,listxattr:error=EOPNOTSUPP", ""},
  };
  for (const Row& row : rows) {
    if (!row.fault.empty() && onKitBuild()) continue;
    SCOPED_TRACE(row.name);
    TempRoot root;
    root.writeFile(gimList(1), newList);
    makePerson(root, gimList(2), row.attrs, oldList);
    const std::vector<std::string> under =
        row.injected.empty() ? std::vector<std::string>{} : straceInjecting(row.injected);

    ToolRun run = row.fault.empty() ? copyOneToTwo(root, {}, ROSTERHOP_BINARY, under)
                                    : copyOneToTwo(root, {"ROSTERHOP_FAULT=" + row.fault}, ROSTERHOP_FAULTY_BINARY);

    EXPECT_EQ((std::set<std::string>{"user-1", "user-2"}), entriesOf(root.host(gimDir())));
    if (row.reason.empty()) {
      EXPECT_EQ(0, run.status) << run.err;
      EXPECT_EQ(newList, root.readFile(gimList(2)));
      continue;
    }
    EXPECT_EQ("\n" + gimReading(1, 1) + gimWriterStart(2) + "Error writing contact list.\n", run.out);
    const std::string line = failureLine(root.dir(), gimList(2), row.reason);
    ASSERT_GE(run.err.size(), line.size()) << run.err;
    EXPECT_EQ(line, run.err.substr(run.err.size() - line.size()));
    if (!onKitBuild()) {
      EXPECT_EQ(line, run.err);
    }
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(oldList, root.readFile(gimList(2)));
  }
}

}  // namespace
