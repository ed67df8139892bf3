// Hostile surroundings and hostile contents never steer where the tool
// writes: a link planted at the new list's name is not written through, and
// nicknames, UIN fields and entry names never become paths.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "gim/gim.h"
#include "support/files.h"
#include "support/forms.h"
#include "support/outputs.h"
#include "support/run_tool.h"
#include "support/scoped_fault_hook.h"
#include "support/table.h"
#include "support/temp_root.h"

namespace {

TEST(SecurityTest, ALinkPlantedAtTheNewListsNameIsNotWrittenThrough) {
  TempRoot root(false);
  const std::string newList = "o1\tAlice\nO2\tBob\n";
  root.writeFile(gimList(1), newList);
  root.writeFile(gimList(2), "O9\tOld\n");
  chmod(root.host(gimList(2)).c_str(), 0600);
  root.writeFile("/boot/home/victim", "precious");

  // Links at the names the writer tries first for this process.
  Child tool(toolCommand({"1", "gim", "to", "2", "gim"}), root.dir());
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::string planted =
        root.host(gimDir() + "/.user-2.rosterhop-" + std::to_string(tool.pid()) + "-" + std::to_string(attempt));
    ASSERT_EQ(0, symlink("/boot/home/victim", planted.c_str()));
  }
  tool.release();
  EXPECT_EQ(0, tool.wait().status);
  EXPECT_EQ("precious", root.readFile("/boot/home/victim"));
  EXPECT_EQ(newList, root.readFile(gimList(2)));
  EXPECT_EQ(0600u, permissionsOf(root.host(gimList(2)))) << "the replaced list is wider than the old one";
}

// The writer is watched from inside: before each host call it makes, the
// permission bits and the access ACL of every file but the lists in the
// Gim-ICQ directory are gathered. It runs in a child of its own, so that the
// fault hook and its output are its own.
TEST(SecurityTest, TheNewListIsNeverWiderThanTheOldOne) {
  // The old list itself, or a link to it elsewhere, whose bits are the ones
  // that count; or a list that one more user may read through its ACL.
  struct Row {
    const char* name;
    bool linked;
    std::string acl;
  } rows[] = {
      {"old list is a file", false, ""},
      {"old list is a link", true, ""},
      {"old list has an ACL", false, aclGranting(6, 0, 0, 1234, 4)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempRoot root;
    const std::string old = row.linked ? "/boot/home/private-list" : gimList(2);
    root.writeFile(old, "O9\tOld\n");
    ASSERT_EQ(0, chmod(root.host(old).c_str(), 0600));
    if (!row.acl.empty()) writeRawXattr(root.host(old), accessAcl, row.acl);
    const mode_t oldBits = permissionsOf(root.host(old));
    root.makeDirs(gimDir());
    if (row.linked) {
      ASSERT_EQ(0, symlink(old.c_str(), root.host(gimList(2)).c_str()));
    }
    // The new file is made where the list lies, beside the file a link leads to.
    const std::string watched = root.host(old.substr(0, old.rfind('/')));
    const std::string oldLeaf = old.substr(old.rfind('/') + 1);

    ProcessRun run = runInChild([&] {
      loadTable({{0, "Private", 0}});
      mode_t newModes = 0;
      bool otherAcl = false;
      {
        ScopedFaultHook hook([&](platform::HostCall, platform::HostTarget) {
          for (const std::string& name : entriesOf(watched)) {
            const std::string path = watched + "/" + name;
            struct stat st;
            if (name == oldLeaf || name.rfind("user-", 0) == 0 || lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
              continue;
            newModes |= st.st_mode & 07777;
            std::string acl;
            if (readRawXattr(path, accessAcl, &acl) && acl != row.acl) otherAcl = true;
          }
          return 0;
        });
        if (writeToGim(2).kind != Outcome::Done) std::printf("not done\n");
      }
      std::printf("new files' mode bits %o%s\n", static_cast<unsigned>(newModes), otherAcl ? ", another ACL" : "");
    });
    EXPECT_EQ(0, run.status) << run.err;
    char expected[64];
    std::snprintf(expected, sizeof expected, "new files' mode bits %o\n", static_cast<unsigned>(oldBits));
    EXPECT_EQ(gimWriting(2, 1) + expected, run.out);
    // Where the list lies: the file the link leads to.
    EXPECT_EQ("O0\tPrivate\n", root.readFile(old));
    EXPECT_EQ(oldBits, permissionsOf(root.host(old)));
  }
}

TEST(SecurityTest, NothingReadChoosesWhereTheToolWrites) {
  TempRoot root(false);
  root.writeFile(gimList(1),
                 "o../../../../victim\t../../x\n"
                 "O/boot/home/victim\t/boot/home/victim\n"
                 "o7/../8\t%s%n%s\n"
                 "O-12\t..\n");
  makePerson(root, contactsDir(3) + "/..hidden", writtenAttrs("../../../../victim", true));
  makePerson(root, contactsDir(3) + "/ -6 ..", writtenAttrs("/etc/passwd", false));
  root.makeDirs(contactsDir(2));
  std::set<std::string> before = everyPathIn(root.dir());

  ASSERT_EQ(0, runTool({"1", "gim", "to", "2", "icbm"}, root.dir()).status);
  ASSERT_EQ(0, runTool({"3", "icbm", "to", "4", "gim"}, root.dir()).status);

  // Person files named by the contacts' UINs alone, and the one new list.
  std::set<std::string> expected = before;
  for (const char* uin : {"0", "7", "-12"}) expected.insert(root.host(contactsDir(2) + "/" + uin));
  expected.insert(root.host(gimList(4)));
  EXPECT_EQ(expected, everyPathIn(root.dir()));
  std::vector<Contact> written;
  ASSERT_TRUE(parseGimList(root.readFile(gimList(4)), &written));
  EXPECT_EQ(2u, written.size());
  for (const Contact& c : {Contact{0, "../../../../victim", 1}, Contact{-6, "/etc/passwd", 0}})
    EXPECT_NE(written.end(), std::find(written.begin(), written.end(), c)) << c.name;
}

}  // namespace
