#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/posix/fault.h"
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Node.h>
#include <fs_attr.h>
#include <TypeConstants.h>
#include "platform/posix/host.h"
#include "support/temp_root.h"

using platform::HostCall;

namespace {

// The seam as these tests drive it: every call is recorded by kind, and the
// failNumber-th call of failKind fails with failErrno.
std::vector<HostCall> calls;
HostCall failKind = HostCall::Open;
int failNumber = 0;
int failErrno = 0;

int recordingHook(HostCall call) {
  calls.push_back(call);
  if (call == failKind && failNumber > 0 && --failNumber == 0) return failErrno;
  return 0;
}

const std::string cstr = "CSTR";
const std::string boolType = "BOOL";

class Storage : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    failNumber = 0;
    platform::setFaultHook(recordingHook);
    root.makeDirs("/boot/home");
  }
  void TearDown() override { platform::setFaultHook(nullptr); }

  // The next call of kind fails with err (the nth from now with n).
  static void failNext(HostCall kind, int err, int n = 1) {
    failKind = kind;
    failErrno = err;
    failNumber = n;
  }
  static int count(HostCall kind) {
    int n = 0;
    for (HostCall call : calls) n += call == kind;
    return n;
  }
  std::string raw(const std::string& beosPath, const std::string& name) const {
    std::string value;
    return readRawXattr(root.host(beosPath), "user." + name, &value) ? value : "<missing>";
  }
  void link(const std::string& target, const std::string& beosPath) const {
    ASSERT_EQ(symlink(target.c_str(), root.host(beosPath).c_str()), 0) << beosPath;
  }

  TempRoot root;
};

TEST_F(Storage, CreateDirectoryReportsEachOutcome) {
  root.writeFile("/boot/file", "x");
  root.makeDirs("/boot/locked");
  chmod(root.host("/boot/locked").c_str(), 0555);
  struct Row {
    const char* name;
    const char* path;
    status_t status;
    bool needsPermissionBits;
  };
  const Row rows[] = {
      {"created", "/boot/home/new", B_OK, false},
      {"exists", "/boot/home", B_FILE_EXISTS, false},
      {"missing parent", "/boot/none/new", B_ENTRY_NOT_FOUND, false},
      {"parent is a file", "/boot/file/new", B_NOT_A_DIRECTORY, false},
      {"read-only parent", "/boot/locked/new", B_PERMISSION_DENIED, true},
      {"empty path", "", B_ENTRY_NOT_FOUND, false},
      {"relative path", "boot/new", B_BAD_VALUE, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Permission bits do not bind root; there the host's refusal is staged.
    if (row.needsPermissionBits && geteuid() == 0) failNext(HostCall::Mkdir, EACCES);
    BDirectory unset;
    EXPECT_EQ(unset.CreateDirectory(row.path, nullptr), row.status);
    if (*row.path == '/') {
      struct stat st;
      bool isDir = stat(root.host(row.path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      EXPECT_EQ(isDir, row.status == B_OK || row.status == B_FILE_EXISTS);
    }
  }
}

TEST_F(Storage, CreateDirectorySetsTheObjectGivenToTheNewDirectory) {
  BDirectory home("/boot/home");
  BDirectory made;
  ASSERT_EQ(home.CreateDirectory("/boot/home/contacts", &made), B_OK);
  EXPECT_EQ(made.InitCheck(), B_OK);
  EXPECT_EQ(made.CountEntries(), 0);
}

TEST_F(Storage, AttributesHoldTheTypeBytesThenTheData) {
  struct Row {
    const char* name;
    type_code type;
    std::string typeBytes;
    std::string data;
  };
  const Row rows[] = {
      {"string with its NUL", B_STRING_TYPE, cstr, std::string("Alice\0", 6)},
      {"bool", B_BOOL_TYPE, boolType, std::string("1\0", 2)},
      {"no data", B_STRING_TYPE, cstr, ""},
      {"NULs inside", B_STRING_TYPE, cstr, std::string("a\0b\0", 4)},
      {"type with the top bit set", 0x80FF0001, std::string("\x80\xFF\x00\x01", 4), "x"},
      {"longer than a small read", B_STRING_TYPE, cstr, std::string(3000, 'n')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A file of its own for each, as the file system limits a file's total.
    const std::string path = std::string("/boot/home/") + row.name;
    BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
    ASSERT_EQ(file.InitCheck(), B_OK);
    BNode node(path.c_str());
    ASSERT_EQ(node.WriteAttr(row.name, row.type, 0, row.data.data(), row.data.size()),
              static_cast<ssize_t>(row.data.size()));
    EXPECT_EQ(raw(path, row.name), row.typeBytes + row.data);

    attr_info info;
    ASSERT_EQ(node.GetAttrInfo(row.name, &info), B_OK);
    EXPECT_EQ(info.type, row.type);
    EXPECT_EQ(info.size, static_cast<off_t>(row.data.size()));

    // Whatever type is asked for, the data comes back.
    for (type_code asked : {type_code{0}, B_BOOL_TYPE, B_STRING_TYPE}) {
      std::string back(row.data.size() + 10, '?');
      ssize_t got = node.ReadAttr(row.name, asked, 0, &back[0], back.size());
      ASSERT_EQ(got, static_cast<ssize_t>(row.data.size()));
      EXPECT_EQ(back.substr(0, static_cast<size_t>(got)), row.data);
    }
  }
}

TEST_F(Storage, WriteAttrReplacesTheWholeValue) {
  root.writeFile("/boot/home/person", "");
  writeRawXattr(root.host("/boot/home/person"), "user.META:nickname", "BOOLa much longer old nickname");
  BNode node("/boot/home/person");
  ASSERT_EQ(node.WriteAttr("META:nickname", B_STRING_TYPE, 0, "Bo", 3), 3);
  EXPECT_EQ(raw("/boot/home/person", "META:nickname"), cstr + std::string("Bo\0", 3));
}

TEST_F(Storage, ReadAttrCopiesOnlyWhatFitsFromTheOffset) {
  root.writeFile("/boot/home/person", "");
  writeRawXattr(root.host("/boot/home/person"), "user.nick", cstr + "Alice");
  BNode node("/boot/home/person");
  struct Row {
    const char* name;
    off_t offset;
    size_t length;
    ssize_t result;
    std::string bytes;
  };
  const Row rows[] = {
      {"first byte only", 0, 1, 1, "A"},
      {"from an offset", 3, 10, 2, "ce"},
      {"offset at the end", 5, 10, 0, ""},
      {"offset past the end", 100, 10, 0, ""},
      {"negative offset", -1, 10, B_BAD_VALUE, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    char buffer[16];
    std::memset(buffer, '?', sizeof buffer);
    ASSERT_EQ(node.ReadAttr("nick", 0, row.offset, buffer, row.length), row.result);
    EXPECT_EQ(std::string(buffer, row.bytes.size()), row.bytes);
    EXPECT_EQ(buffer[row.bytes.size()], '?');
  }
  EXPECT_EQ(node.WriteAttr("nick", B_STRING_TYPE, 1, "x", 1), B_BAD_VALUE);
  EXPECT_EQ(raw("/boot/home/person", "nick"), cstr + "Alice");
}

TEST_F(Storage, AnAttributeThatIsNotThereLeavesTheBufferUntouched) {
  root.writeFile("/boot/home/person", "");
  writeRawXattr(root.host("/boot/home/person"), "user.empty", "");
  writeRawXattr(root.host("/boot/home/person"), "user.short", "CST");
  writeRawXattr(root.host("/boot/home/person"), "user.typeOnly", "CSTR");
  BNode open("/boot/home/person");
  BNode closed;
  struct Row {
    const char* name;
    const BNode* node;
    const char* attribute;
    bool present;
  };
  const Row rows[] = {
      {"missing", &open, "none", false},
      {"no bytes at all", &open, "empty", false},
      {"shorter than a type", &open, "short", false},
      {"a type and no data", &open, "typeOnly", true},
      {"node not open", &closed, "typeOnly", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    char buffer[8] = "xxxxxxx";
    ssize_t got = row.node->ReadAttr(row.attribute, 0, 0, buffer, sizeof buffer);
    attr_info info{};
    status_t status = row.node->GetAttrInfo(row.attribute, &info);
    if (row.present) {
      EXPECT_EQ(got, 0);
      EXPECT_EQ(status, B_OK);
    } else {
      EXPECT_LT(got, 0);
      EXPECT_LT(status, 0);
    }
    EXPECT_STREQ(buffer, "xxxxxxx");
  }
}

TEST_F(Storage, ReadAttrAsksTheHostOnceUnlessTheValueIsLong) {
  root.writeFile("/boot/home/person", "");
  writeRawXattr(root.host("/boot/home/person"), "user.nick", cstr + "Alice");
  writeRawXattr(root.host("/boot/home/person"), "user.long", cstr + std::string(3000, 'n'));
  BNode node("/boot/home/person");
  char buffer[100];
  calls.clear();
  ASSERT_EQ(node.ReadAttr("nick", 0, 0, buffer, sizeof buffer), 5);
  EXPECT_EQ(count(HostCall::GetXattr), 1);
  calls.clear();
  ASSERT_EQ(node.ReadAttr("long", 0, 0, buffer, sizeof buffer), 100);
  EXPECT_EQ(count(HostCall::GetXattr), 3);  // too small, the size, the value
}

TEST_F(Storage, CreateEraseModeCreatesOrEmptiesAndKeepsAttributes) {
  mode_t old = umask(027);
  {
    BFile fresh("/boot/home/new", B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
    ASSERT_EQ(fresh.InitCheck(), B_OK);
  }
  umask(old);
  struct stat st;
  ASSERT_EQ(stat(root.host("/boot/home/new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_size, 0);

  root.writeFile("/boot/home/old", "a longer list than the new one");
  writeRawXattr(root.host("/boot/home/old"), "user.other", cstr + "kept");
  BFile emptied("/boot/home/old", 0x602);
  ASSERT_EQ(emptied.InitCheck(), B_OK);
  off_t size = -1;
  ASSERT_EQ(emptied.GetSize(&size), B_OK);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(raw("/boot/home/old", "other"), cstr + "kept");
}

TEST_F(Storage, FailIfExistsNeverOpensWhatIsAlreadyThere) {
  const uint32_t mode = B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS;
  root.writeFile("/boot/home/list", "old list");
  link(root.host("/boot/home/list"), "/boot/home/toList");
  link(root.host("/boot/home/planted"), "/boot/home/dangling");
  struct Row {
    const char* name;
    const char* path;
    status_t status;
  };
  const Row rows[] = {
      {"missing", "/boot/home/fresh", B_OK},
      {"existing file", "/boot/home/list", B_FILE_EXISTS},
      {"link to a file", "/boot/home/toList", B_FILE_EXISTS},
      {"dangling link", "/boot/home/dangling", B_FILE_EXISTS},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BFile file(row.path, mode);
    EXPECT_EQ(file.InitCheck(), row.status);
    if (file.InitCheck() == B_OK) {
      EXPECT_EQ(file.Write("new", 3), 3);
    }
  }
  EXPECT_EQ(root.readFile("/boot/home/list"), "old list");
  EXPECT_FALSE(root.exists("/boot/home/planted"));
  EXPECT_EQ(root.readFile("/boot/home/fresh"), "new");
}

TEST_F(Storage, ReadAndWriteMoveOnFromTheStart) {
  {
    BFile out("/boot/home/list", 0x602);
    EXPECT_EQ(out.Write("abc", 3), 3);
    EXPECT_EQ(out.Write("defg", 4), 4);
    EXPECT_EQ(root.readFile("/boot/home/list"), "abcdefg");  // there before the file closes
  }
  BFile in("/boot/home/list", B_READ_ONLY);
  ASSERT_EQ(in.InitCheck(), B_OK);
  char buffer[16];
  EXPECT_EQ(in.Read(buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "abcd");
  EXPECT_EQ(in.Read(buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "efg");
  EXPECT_EQ(in.Read(buffer, sizeof buffer), 0);
  EXPECT_LT(in.Write("x", 1), 0);

  EXPECT_EQ(BFile("/boot/home/none", B_READ_ONLY).InitCheck(), B_ENTRY_NOT_FOUND);
  BFile unset;
  EXPECT_EQ(unset.Read(buffer, 1), B_NO_INIT);
  EXPECT_EQ(unset.Write("x", 1), B_NO_INIT);
  EXPECT_EQ(BFile("/boot/home/list", 3).InitCheck(), B_BAD_VALUE);
}

TEST_F(Storage, FileOpensOnlyAPlainFile) {
  ASSERT_EQ(mkfifo(root.host("/boot/home/fifo").c_str(), 0644), 0);
  struct Row {
    const char* name;
    const char* path;
    uint32_t mode;
    status_t status;
  } rows[] = {
      {"directory", "/boot/home", B_READ_ONLY, B_IS_A_DIRECTORY},
      {"FIFO, read", "/boot/home/fifo", B_READ_ONLY, B_BAD_VALUE},  // never waits for a writer
      {"FIFO, read and write", "/boot/home/fifo", 0x602, B_BAD_VALUE},
  };
  for (const Row& row : rows) {
    BFile file(row.path, row.mode);
    EXPECT_EQ(file.InitCheck(), row.status) << row.name;
    char byte;
    EXPECT_EQ(file.Read(&byte, 1), B_NO_INIT) << row.name;
  }
}

TEST_F(Storage, EntryTellsADirectoryFollowingAFinalLink) {
  root.writeFile("/boot/home/file", "");
  link(root.host("/boot/home"), "/boot/home/toHome");
  link(root.host("/boot/home/file"), "/boot/home/toFile");
  struct Row {
    const char* path;
    bool directory;
  } rows[] = {
      {"/boot/home", true},        {"/boot/home/toHome", true}, {"/boot/home/file", false},
      {"/boot/home/toFile", false}, {"/boot/home/none", false},
  };
  for (const Row& row : rows) EXPECT_EQ(BEntry(row.path).IsDirectory(), row.directory) << row.path;
}

TEST_F(Storage, NodeOpensWhatTheFinalLinkNames) {
  root.writeFile("/boot/home/file", "");
  writeRawXattr(root.host("/boot/home/file"), "user.nick", cstr + "A");
  link(root.host("/boot/home/file"), "/boot/home/link");
  link(root.host("/boot/home/gone"), "/boot/home/dangling");
  ASSERT_EQ(mkfifo(root.host("/boot/home/fifo").c_str(), 0600), 0);
  struct Row {
    const char* name;
    const char* path;
    status_t status;
    bool hasNick;
  };
  const Row rows[] = {
      {"file", "/boot/home/file", B_OK, true},
      {"link to it", "/boot/home/link", B_OK, true},
      {"dangling link", "/boot/home/dangling", B_ENTRY_NOT_FOUND, false},
      {"missing", "/boot/home/none", B_ENTRY_NOT_FOUND, false},
      {"directory", "/boot/home", B_OK, false},
      {"FIFO, with no writer to wait for", "/boot/home/fifo", B_OK, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BNode node(row.path);
    EXPECT_EQ(node.InitCheck(), row.status);
    char c = 0;
    EXPECT_EQ(node.ReadAttr("nick", 0, 0, &c, 1) == 1, row.hasNick);
    node.Unset();
    EXPECT_EQ(node.InitCheck(), B_NO_INIT);
  }

  BEntry entry("/boot/home/link");
  BNode byEntry;
  EXPECT_EQ(byEntry.SetTo(&entry), B_OK);
  BEntry unset;
  EXPECT_EQ(byEntry.SetTo(&unset), B_BAD_VALUE);
  EXPECT_EQ(byEntry.InitCheck(), B_BAD_VALUE);
}

// Every path GetNextEntry yields until it reports the end.
std::vector<std::string> listAll(BDirectory& dir) {
  std::vector<std::string> paths;
  BEntry entry;
  status_t status;
  while ((status = dir.GetNextEntry(&entry)) == B_OK) paths.push_back(entry.Path());
  EXPECT_EQ(status, B_ENTRY_NOT_FOUND);
  EXPECT_NE(entry.InitCheck(), B_OK);
  return paths;
}

TEST_F(Storage, DirectoryYieldsEachEntryOnceAndNeverTheDots) {
  root.writeFile("/boot/home/contacts/123", "");
  root.writeFile("/boot/home/contacts/456", "");
  root.makeDirs("/boot/home/contacts/sub");
  link("nowhere", "/boot/home/contacts/link");
  const std::multiset<std::string> expected = {"/boot/home/contacts/123", "/boot/home/contacts/456",
                                               "/boot/home/contacts/sub", "/boot/home/contacts/link"};
  BDirectory dir("/boot/home/contacts/");
  ASSERT_EQ(dir.InitCheck(), B_OK);
  EXPECT_EQ(dir.CountEntries(), 4);
  std::vector<std::string> first = listAll(dir);
  EXPECT_EQ(std::multiset<std::string>(first.begin(), first.end()), expected);
  ASSERT_EQ(dir.Rewind(), B_OK);
  EXPECT_EQ(listAll(dir), first);

  BEntry entry;
  ASSERT_EQ(dir.Rewind(), B_OK);
  ASSERT_EQ(dir.GetNextEntry(&entry), B_OK);
  char name[256];
  ASSERT_EQ(entry.GetName(name), B_OK);
  EXPECT_EQ("/boot/home/contacts/" + std::string(name), entry.Path());
  EXPECT_EQ(dir.GetNextEntry(&entry, true), B_BAD_VALUE);

  BEntry contacts("/boot/home/contacts");
  BDirectory byEntry;
  ASSERT_EQ(byEntry.SetTo(&contacts), B_OK);
  EXPECT_EQ(byEntry.CountEntries(), 4);

  BDirectory top("/");
  std::vector<std::string> atTop = listAll(top);
  EXPECT_EQ(atTop, std::vector<std::string>{"/boot"});
}

TEST_F(Storage, DirectoryListsMoreEntriesThanOneHostRead) {
  const std::string pad(60, 'p');
  std::set<std::string> expected;
  for (int i = 0; i < 2000; ++i) {
    std::string path = "/boot/home/contacts/" + std::to_string(i) + pad;
    root.writeFile(path, "");
    expected.insert(path);
  }
  BDirectory dir("/boot/home/contacts");
  EXPECT_EQ(dir.CountEntries(), 2000);
  std::vector<std::string> paths = listAll(dir);
  EXPECT_EQ(paths.size(), 2000u);
  EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()), expected);
}

TEST_F(Storage, DirectoryThatIsNotOpenListsNothing) {
  root.writeFile("/boot/home/file", "");
  struct Row {
    const char* name;
    const char* path;
    status_t status;
  };
  const Row rows[] = {
      {"missing", "/boot/home/none", B_ENTRY_NOT_FOUND},
      {"a file", "/boot/home/file", B_NOT_A_DIRECTORY},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BDirectory dir(row.path);
    EXPECT_EQ(dir.InitCheck(), row.status);
    EXPECT_LT(dir.CountEntries(), 0);
    BEntry entry;
    EXPECT_LT(dir.GetNextEntry(&entry), 0);
  }
  BDirectory released("/boot/home");
  released.Unset();
  EXPECT_EQ(released.CountEntries(), B_NO_INIT);
}

TEST_F(Storage, EntryNeedsOnlyItsDirectoryToExist) {
  root.writeFile("/boot/home/file", "");
  const std::string longest(255, 'n');
  struct Row {
    const char* name;
    std::string path;
    bool traverse;
    status_t status;
    bool exists;
  };
  const Row rows[] = {
      {"existing file", "/boot/home/file", false, B_OK, true},
      {"missing leaf", "/boot/home/none", false, B_OK, false},
      {"directory", "/boot/home", false, B_OK, true},
      {"root", "/", false, B_OK, true},
      {"longest leaf", "/boot/home/" + longest, false, B_OK, false},
      {"leaf too long", "/boot/home/" + longest + "n", false, B_NAME_TOO_LONG, false},
      {"missing parent", "/boot/none/file", false, B_ENTRY_NOT_FOUND, false},
      {"parent is a file", "/boot/home/file/x", false, B_NOT_A_DIRECTORY, false},
      {"empty", "", false, B_ENTRY_NOT_FOUND, false},
      {"following a link", "/boot/home/file", true, B_BAD_VALUE, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BEntry entry(row.path.c_str(), row.traverse);
    EXPECT_EQ(entry.InitCheck(), row.status);
    EXPECT_EQ(entry.Exists(), row.exists);
    EXPECT_STREQ(entry.Path(), row.status == B_OK ? row.path.c_str() : "");
  }
  BEntry entry(("/boot/home/" + longest).c_str());
  char name[256];
  ASSERT_EQ(entry.GetName(name), B_OK);
  EXPECT_EQ(name, longest);
  entry.Unset();
  EXPECT_EQ(entry.GetName(name), B_NO_INIT);
}

TEST_F(Storage, RenameReplacesOnlyWhenAskedTo) {
  struct Row {
    const char* name;
    bool targetExists;
    bool clobber;
    status_t status;
  };
  const Row rows[] = {
      {"new name", false, false, B_OK},
      {"new name, clobber", false, true, B_OK},
      {"taken name", true, false, B_FILE_EXISTS},
      {"taken name, clobber", true, true, B_OK},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    root.writeFile("/boot/home/list.new", "new");
    if (row.targetExists) root.writeFile("/boot/home/list", "old");
    BEntry entry("/boot/home/list.new");
    EXPECT_EQ(entry.Rename("/boot/home/list", row.clobber), row.status);
    bool moved = row.status == B_OK;
    EXPECT_EQ(root.readFile("/boot/home/list"), moved ? "new" : "old");
    EXPECT_EQ(root.exists("/boot/home/list.new"), !moved);
    EXPECT_STREQ(entry.Path(), moved ? "/boot/home/list" : "/boot/home/list.new");
    unlink(root.host("/boot/home/list").c_str());
    unlink(root.host("/boot/home/list.new").c_str());
  }
}

TEST_F(Storage, RemoveTakesAwayFilesAndLinksOnly) {
  root.writeFile("/boot/home/file", "");
  link("nowhere", "/boot/home/link");
  for (const char* path : {"/boot/home/file", "/boot/home/link"}) {
    BEntry entry(path);
    EXPECT_EQ(entry.Remove(), B_OK) << path;
    EXPECT_FALSE(entry.Exists()) << path;
  }
  BEntry dir("/boot/home");
  EXPECT_EQ(dir.Remove(), B_IS_A_DIRECTORY);
  EXPECT_TRUE(root.exists("/boot/home"));
}

TEST_F(Storage, PermissionsOwnerAndGroupOfANode) {
  root.writeFile("/boot/home/list", "");
  BNode node("/boot/home/list");
  ASSERT_EQ(node.SetPermissions(0640), B_OK);
  mode_t permissions = 0;
  ASSERT_EQ(node.GetPermissions(&permissions), B_OK);
  EXPECT_EQ(permissions, 0640u);
  uid_t owner = 0;
  gid_t group = 0;
  ASSERT_EQ(node.GetOwner(&owner), B_OK);
  ASSERT_EQ(node.GetGroup(&group), B_OK);
  EXPECT_EQ(owner, geteuid());
  EXPECT_EQ(group, getegid());
  EXPECT_EQ(node.SetOwner(owner), B_OK);
  EXPECT_EQ(node.SetGroup(group), B_OK);
  EXPECT_EQ(BDirectory("/boot/home").Sync(), B_OK);
  node.Unset();
  EXPECT_EQ(node.GetPermissions(&permissions), B_NO_INIT);
  EXPECT_EQ(node.Sync(), B_NO_INIT);
}

TEST_F(Storage, PathsLieBeneathTheRootNamedAtEachCall) {
  TempRoot other(false);
  other.writeFile("/only-here", "x");
  EXPECT_EQ(BFile("/only-here", B_READ_ONLY).InitCheck(), B_ENTRY_NOT_FOUND);
  setenv("ROSTERHOP_ROOT", other.dir().c_str(), 1);
  EXPECT_EQ(BFile("/only-here", B_READ_ONLY).InitCheck(), B_OK);
  // Unset or empty, the root is the host's own "/".
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty" : "unset");
    if (empty) setenv("ROSTERHOP_ROOT", "", 1);
    else unsetenv("ROSTERHOP_ROOT");
    EXPECT_EQ(BFile((other.dir() + "/only-here").c_str(), B_READ_ONLY).InitCheck(), B_OK);
  }
  setenv("ROSTERHOP_ROOT", root.dir().c_str(), 1);
}

TEST_F(Storage, TheSeamFailsTheChosenCallWithoutMakingIt) {
  root.writeFile("/boot/home/list", "list");
  writeRawXattr(root.host("/boot/home/list"), "user.nick", cstr + "A");
  char buffer[8];
  struct Row {
    const char* name;
    HostCall call;
    int err;
    status_t status;
    std::function<status_t()> run;
    std::function<bool()> madeAnyway;
  };
  const Row rows[] = {
      {"open", HostCall::Open, EMFILE, B_NO_MORE_FDS,
       [] { return BFile("/boot/home/new", 0x602).InitCheck(); },
       [&] { return root.exists("/boot/home/new"); }},
      {"write", HostCall::Write, EIO, B_FILE_ERROR,
       [] { return static_cast<status_t>(BFile("/boot/home/list", B_WRITE_ONLY).Write("new", 3)); },
       [&] { return root.readFile("/boot/home/list") != "list"; }},
      {"read", HostCall::Read, EIO, B_FILE_ERROR,
       [&] { return static_cast<status_t>(BFile("/boot/home/list", B_READ_ONLY).Read(buffer, 8)); }, nullptr},
      {"fsync", HostCall::Fsync, EIO, B_FILE_ERROR, [] { return BFile("/boot/home/list", 0).Sync(); }, nullptr},
      {"setxattr", HostCall::SetXattr, ENOSPC, platform::statusFromErrno(ENOSPC),
       [] { return static_cast<status_t>(BNode("/boot/home/list").WriteAttr("nick", B_STRING_TYPE, 0, "B", 1)); },
       [&] { return raw("/boot/home/list", "nick") != cstr + "A"; }},
      {"getxattr", HostCall::GetXattr, ENOMEM, B_NO_MEMORY,
       [&] { return static_cast<status_t>(BNode("/boot/home/list").ReadAttr("nick", 0, 0, buffer, 8)); }, nullptr},
      {"mkdir", HostCall::Mkdir, EROFS, B_NOT_ALLOWED,
       [] { return BDirectory().CreateDirectory("/boot/home/dir", nullptr); },
       [&] { return root.exists("/boot/home/dir"); }},
      {"rename", HostCall::Rename, EBUSY, B_BUSY,
       [] { return BEntry("/boot/home/list").Rename("/boot/home/moved", true); },
       [&] { return root.exists("/boot/home/moved"); }},
      {"unlink", HostCall::Unlink, EPERM, B_PERMISSION_DENIED, [] { return BEntry("/boot/home/list").Remove(); },
       [&] { return !root.exists("/boot/home/list"); }},
      {"readdir", HostCall::ReadDir, EIO, B_FILE_ERROR, [] { return BDirectory("/boot/home").CountEntries(); },
       nullptr},
      {"stat", HostCall::Stat, ELOOP, B_LINK_LIMIT, [] { return BEntry("/boot/home/list").InitCheck(); }, nullptr},
      {"chmod", HostCall::Chmod, EPERM, B_PERMISSION_DENIED,
       [] { return BNode("/boot/home/list").SetPermissions(0600); },
       [&] {
         struct stat st;
         return stat(root.host("/boot/home/list").c_str(), &st) != 0 || (st.st_mode & 0777) == 0600;
       }},
      {"chown", HostCall::Chown, EPERM, B_PERMISSION_DENIED, [] { return BNode("/boot/home/list").SetOwner(0); },
       nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    failNext(row.call, row.err);
    EXPECT_EQ(row.run(), row.status);
    EXPECT_EQ(failNumber, 0) << "the chosen call was never made";
    if (row.madeAnyway) {
      EXPECT_FALSE(row.madeAnyway());
    }
  }
}

}  // namespace
