// Who may open what the tool makes, as another user sees it: a group that
// cannot be kept gets nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/files.h"
#include "support/needs.h"
#include "support/other_users.h"
#include "support/paths.h"
#include "support/run_tool.h"
#include "support/temp_root.h"

namespace {

const std::string accessAcl = "system.posix_acl_access";

// Groups that no test user is in.
constexpr gid_t oldGroup = 54321;
constexpr gid_t directoryGroup = 54322;

// A user whom ACLs name; and the user who runs the tool where root would be
// let do what the user may not.
OtherUser watcher() { return otherUser("rosterhop-watcher"); }
OtherUser runner() { return otherUser("rosterhop-runner"); }

// The old list's raw ACL after a replace, or "" without one.
std::string accessAclOf(const std::string& hostPath) {
  std::string acl;
  return readRawXattr(hostPath, accessAcl, &acl) ? acl : "";
}

// A user who is not in the old list's group replaces it in a set-group-ID
// directory of another group, which the new list then has.
TEST(AccessTest, AGroupThatCannotBeKeptGetsNothing) {
  NEEDS_ROOT("only root may make a user and give files to groups");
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

}  // namespace
