// Hostile surroundings and hostile contents never steer where the tool
// writes: a link planted at the new list's name is not written through, and
// nicknames, UIN fields and entry names never become paths.
#include <gtest/gtest.h>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>

#include "contacts/contacts.h"
#include "gim/gim.h"
#include "platform/posix/fault.h"
#include "support/forms.h"
#include "support/run_tool.h"
#include "support/spawn.h"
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
  HeldTool tool({"1", "gim", "to", "2", "gim"}, root.dir());
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::string planted = root.host(gimDir() + "/.user-2.rosterhop-" + std::to_string(tool.pid()) + "-" +
                                    std::to_string(attempt));
    ASSERT_EQ(0, symlink(root.host("/boot/home/victim").c_str(), planted.c_str()));
  }
  tool.release();
  EXPECT_EQ(0, tool.wait());
  EXPECT_EQ("precious", root.readFile("/boot/home/victim"));
  EXPECT_EQ(newList, root.readFile(gimList(2)));
  EXPECT_EQ(0600u, permissionsOf(root.host(gimList(2)))) << "the replaced list is wider than the old one";
}

// The permission bits of every file but the lists in the Gim-ICQ directory,
// gathered before each host call the writer makes.
std::string watchedDir;
mode_t widestNewFile;

int watchNewFiles(platform::HostCall) {
  for (const std::string& name : entriesOf(watchedDir)) {
    struct stat st;
    if (name.rfind("user-", 0) != 0 && lstat((watchedDir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      widestNewFile |= st.st_mode & 07777;
  }
  return 0;
}

TEST(SecurityTest, TheNewListIsNeverWiderThanTheOldOne) {
  // The old list itself, or a link to it elsewhere, whose bits are the ones
  // that count.
  for (bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "old list is a link" : "old list is a file");
    TempRoot root;
    const std::string old = linked ? "/boot/home/private-list" : gimList(2);
    root.writeFile(old, "O9\tOld\n");
    ASSERT_EQ(0, chmod(root.host(old).c_str(), 0600));
    root.makeDirs(gimDir());
    if (linked) {
      ASSERT_EQ(0, symlink(root.host(old).c_str(), root.host(gimList(2)).c_str()));
    }
    list.clear();
    addContact().name << "Private";
    closeList();

    watchedDir = root.host(gimDir());
    widestNewFile = 0;
    platform::setFaultHook(watchNewFiles);
    writeToGim(2);
    platform::setFaultHook(nullptr);
    EXPECT_EQ("O0\tPrivate\n", root.readFile(gimList(2)));
    EXPECT_EQ(0u, widestNewFile & ~0600u) << "the new list was open to others, mode " << std::oct << widestNewFile;
    EXPECT_EQ(0600u, permissionsOf(root.host(gimList(2))));
  }
}

std::set<std::string> everyPath(const std::string& dir) {
  static std::set<std::string>* paths;
  std::set<std::string> found;
  paths = &found;
  nftw(dir.c_str(), [](const char* path, const struct stat*, int, struct FTW*) {
    paths->insert(path);
    return 0;
  }, 16, FTW_PHYS);
  return found;
}

TEST(SecurityTest, NothingReadChoosesWhereTheToolWrites) {
  TempRoot root(false);
  root.writeFile(gimList(1),
                 "o../../../../victim\t../../x\n"
                 "O/boot/home/victim\t/boot/home/victim\n"
                 "o7/../8\t%s%n%s\n"
                 "O-12\t..\n");
  layPerson(root, contactsDir(3) + "/..hidden", writtenAttrs("../../../../victim", true));
  layPerson(root, contactsDir(3) + "/ -6 ..", writtenAttrs("/etc/passwd", false));
  root.makeDirs(contactsDir(2));
  std::set<std::string> before = everyPath(root.dir());

  ASSERT_EQ(0, runTool({"1", "gim", "to", "2", "icbm"}, root.dir()).status);
  ASSERT_EQ(0, runTool({"3", "icbm", "to", "4", "gim"}, root.dir()).status);

  // Person files named by the contacts' UINs alone, and the one new list.
  std::set<std::string> expected = before;
  for (const char* uin : {"0", "7", "-12"}) expected.insert(root.host(contactsDir(2) + "/" + uin));
  expected.insert(root.host(gimList(4)));
  EXPECT_EQ(expected, everyPath(root.dir()));
  std::vector<Contact> written;
  ASSERT_TRUE(parseGimList(root.readFile(gimList(4)), &written));
  EXPECT_EQ(2u, written.size());
  for (const Contact& c : {Contact{0, "../../../../victim", 1}, Contact{-6, "/etc/passwd", 0}})
    EXPECT_NE(written.end(), std::find(written.begin(), written.end(), c)) << c.name;
}

}  // namespace
