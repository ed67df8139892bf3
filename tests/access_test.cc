// Who may open what the tool makes, as another user sees it: no file the run
// makes is open to more than it ends with, not even for a moment; a group
// that cannot be kept gets nothing; and a new person file has what a file
// made in its contacts directory would have.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "support/files.h"
#include "support/needs.h"
#include "support/other_users.h"
#include "support/paths.h"
#include "support/run_tool.h"
#include "support/temp_root.h"

namespace {

// Groups that no test user is in.
constexpr gid_t oldGroup = 54321;
constexpr gid_t directoryGroup = 54322;

// The user who watches, and whom ACLs name; and the user who runs the tool
// where root would be let do what the user may not.
OtherUser watcher() { return otherUser("rosterhop-watcher"); }
OtherUser runner() { return otherUser("rosterhop-runner"); }

// setfacl with these options on a host path.
void setAcl(const std::string& options, const std::string& hostPath) {
  const std::string command = "setfacl " + options + " '" + hostPath + "'";
  ASSERT_EQ(0, std::system(command.c_str())) << command;
}

// The calls after a create that would give another user's open its chance,
// each made to wait 20 ms.
const std::vector<std::string> slowed = straceInjecting(
    "flock,fstat,fgetxattr,flistxattr,fsetxattr,fremovexattr,fchown,fchmod,write,fsync:delay_enter=20000");

// The run's lock, which is no secret: ".rosterhop-PID-N" and nothing after.
bool isLock(const std::string& name) {
  return name.rfind(".rosterhop-", 0) == 0 && std::count(name.begin(), name.end(), '-') == 2;
}

// A watcher that may open a file in the directory opens each new file the run
// makes there while the calls after its create are slowed; a file beside
// them that it may open shows that it reached the directory at all.
TEST(AccessTest, NoNewFileIsOpenToAnotherUserEvenForAMoment) {
  NEEDS_ROOT("only root may make users and run as one");
  NEEDS_STRACE();
  const OtherUser user = watcher();
  const std::string named = "u:" + std::to_string(user.uid) + ":rw";
  struct Row {
    const char* name;
    bool toGim;
    std::string watchedAcl;  // the watched directory's default ACL
  } rows[] = {
      {"a private list where others may read new files", true, "u::rwx,g::rx,o::rx"},
      {"a private list where the watcher may write new files", true, "u::rwx," + named + ",g::-,o::-"},
      {"person files made where the watcher may write new files", false, "u::rwx," + named + ",g::-,o::-"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempRoot root;
    ASSERT_EQ(0, chmod(root.dir().c_str(), 0755));
    root.writeFile(gimList(1), "o1\tAlice\nO2\tBob\n");
    std::string watched;
    if (row.toGim) {
      root.writeFile(gimList(2), "O9\tOld\n");
      ASSERT_EQ(0, chmod(root.host(gimList(2)).c_str(), 0600));
      watched = root.host(gimDir());
    } else {
      // The person files end private: so they are made.
      root.makeDirs(contactsDir(2));
      setAcl("-d -m u::rwx,g::-,o::-", root.host(contactsDir(2)));
      watched = root.host(settingsDir(2));
    }
    setAcl("-d -m " + row.watchedAcl, watched);
    writeWhole(watched + "/public", "anyone may read this");
    ASSERT_EQ(0, chmod((watched + "/public").c_str(), 0644));
    const std::set<std::string> before = entriesOf(watched);

    DirectoryWatcher watching(user, watched);
    ToolRun run =
        runTool({"1", "gim", "to", "2", row.toGim ? "gim" : "icbm"}, root.dir(), {}, ROSTERHOP_BINARY, slowed);
    const std::set<std::string> opened = watching.stop();
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(1u, opened.count("public")) << "the watcher never reached the directory";
    for (const std::string& name : opened)
      EXPECT_TRUE(before.count(name) || isLock(name)) << "the watcher opened " << name;
    if (row.toGim) {
      EXPECT_EQ(0600u, permissionsOf(root.host(gimList(2))));
    } else {
      EXPECT_EQ(0600u, permissionsOf(root.host(contactsDir(2) + "/1")));
    }
  }
}

// A user who is not in the old list's group replaces it in a set-group-ID
// directory of another group, which the new list then has.
TEST(AccessTest, AGroupThatCannotBeKeptGetsNothing) {
  NEEDS_ROOT("only root may make users and run as one");
  const OtherUser user = runner();
  const uid_t named = watcher().uid;
  struct Row {
    const char* name;
    mode_t oldBits;
    std::string oldAcl;
    mode_t newBits;
    std::string newAcl;
  } rows[] = {
      {"without an ACL the group bits go", 0640, "", 0600, ""},
      {"with one the group's entry is emptied, the named user and the mask kept", 0660, aclGranting(6, 4, 0, named, 6),
       0660, aclGranting(6, 0, 0, named, 6)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempRoot root;
    ASSERT_EQ(0, chmod(root.dir().c_str(), 0755));
    root.writeFile(gimList(1), "o1\tAlice\n");
    root.writeFile(gimList(2), "O9\tOld\n");
    const std::string dir = root.host(gimDir()), list = root.host(gimList(2));
    ASSERT_EQ(0, chown(dir.c_str(), user.uid, directoryGroup));
    ASSERT_EQ(0, chmod(dir.c_str(), 02770));
    ASSERT_EQ(0, chown(root.host(gimList(1)).c_str(), user.uid, user.gid));
    ASSERT_EQ(0, chown(list.c_str(), user.uid, oldGroup));
    ASSERT_EQ(0, chmod(list.c_str(), row.oldBits));
    if (!row.oldAcl.empty()) writeRawXattr(list, accessAcl, row.oldAcl);

    ToolRun run = runTool({"1", "gim", "to", "2", "gim"}, root.dir(), {}, ROSTERHOP_BINARY, asUser(user));
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ("o1\tAlice\n", root.readFile(gimList(2)));
    struct stat st;
    ASSERT_EQ(0, stat(list.c_str(), &st));
    EXPECT_EQ(directoryGroup, st.st_gid);
    EXPECT_EQ(row.newBits, st.st_mode & 07777);
    EXPECT_EQ(row.newAcl, accessAclOf(list));
  }
}

// What a file has that is made in a directory: its group, bits and ACL.
struct Made {
  gid_t group;
  mode_t bits;
  std::string acl;
};

Made madeOf(const std::string& hostPath) {
  struct stat st {};
  if (stat(hostPath.c_str(), &st) != 0) return {};
  return {st.st_gid, st.st_mode & 07777, accessAclOf(hostPath)};
}

// Each new person file is held to a file that the test makes in the contacts
// directory afterwards with the Be API's create mode on this build.
TEST(AccessTest, NewPersonFilesAreMadeAsTheContactsDirectoryWouldMakeThem) {
  NEEDS_ROOT("only root may make users and run as one");
  const OtherUser user = runner();
  const std::string named = "u:" + std::to_string(watcher().uid) + ":rw";
  const std::string shared = "-d -m u::rwx," + named + ",g::rwx,o::-";
  struct Row {
    const char* name;
    bool asRunner;
    mode_t contactsBits;
    std::string contactsAcl, settingsAcl;
  } rows[] = {
      {"a shared contacts directory", false, 02770, shared, ""},
      {"a shared contacts directory whose group the user is not in", true, 02770, shared, ""},
      {"a plain contacts directory", false, 0755, "", ""},
      {"a settings directory that gives more", false, 0755, "", "-d -m u::rwx," + named + ",g::rx,o::rx"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempRoot root;
    ASSERT_EQ(0, chmod(root.dir().c_str(), 0755));
    root.writeFile(gimList(1), "o1\tAlice\nO2\tBob\n");
    root.makeDirs(contactsDir(2));
    const std::string settings = root.host(settingsDir(2)), contacts = root.host(contactsDir(2));
    if (row.asRunner) {
      for (const std::string& dir : {settings, contacts}) ASSERT_EQ(0, chown(dir.c_str(), user.uid, user.gid));
    }
    ASSERT_EQ(0, chown(contacts.c_str(), static_cast<uid_t>(-1), directoryGroup));
    ASSERT_EQ(0, chmod(contacts.c_str(), row.contactsBits));
    if (!row.contactsAcl.empty()) setAcl(row.contactsAcl, contacts);
    if (!row.settingsAcl.empty()) setAcl(row.settingsAcl, settings);

    ToolRun run = runTool({"1", "gim", "to", "2", "icbm"}, root.dir(), {}, ROSTERHOP_BINARY,
                          row.asRunner ? asUser(user) : std::vector<std::string>{});
    EXPECT_EQ(0, run.status) << run.err;
    const int made = open((contacts + "/made here").c_str(), O_CREAT | O_EXCL | O_WRONLY, onKitBuild() ? 0644 : 0666);
    ASSERT_GE(made, 0);
    close(made);
    const Made expected = madeOf(contacts + "/made here");
    for (const char* uin : {"1", "2"}) {
      SCOPED_TRACE(uin);
      const Made person = madeOf(contacts + "/" + uin);
      EXPECT_EQ(expected.group, person.group);
      EXPECT_EQ(expected.bits, person.bits);
      EXPECT_EQ(expected.acl, person.acl);
    }
    std::set<std::string> left = entriesOf(settings);
    EXPECT_EQ((std::set<std::string>{"contacts"}), left);
  }
}

}  // namespace
