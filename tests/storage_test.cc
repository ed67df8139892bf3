#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Node.h>
#include <Path.h>
#include <StorageDefs.h>
#include <TypeConstants.h>
#include <dirent.h>
#include <fs_attr.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/posix/fault.h"
#include "platform/posix/host.h"
#include "support/forms.h"
#include "support/scoped_fault_hook.h"
#include "support/temp_root.h"

using platform::HostCall;

namespace {

// The seam as these tests drive it: the failNumber-th call of failKind fails
// with failErrno.
HostCall failKind = HostCall::Open;
// Counts down to the failure: 1 fails the next call of the kind, 0 fails none. It is back at 0
// once the fault has been given, so a test can compare it with 0 to see that the call it meant to
// fail was really made.
int failNumber = 0;
// A host errno, not a Be status; it is used only by the call that brings failNumber to 0.
int failErrno = 0;

// An answer of 0 lets the call go ahead, and an errno makes it fail. The order of the conditions
// matters: calls of another kind must not count, and a counter already at 0 must not be taken
// below it. With failNumber 2, the first matching call leaves 1 and passes, the second leaves 0
// and fails, and the third passes again.
int failingHook(HostCall call, platform::HostTarget) {
  if (call == failKind && failNumber > 0 && --failNumber == 0) return failErrno;
  return 0;
}

// The four bytes of the string type with no data after them. Tests append data to it to build the
// whole value as the host stores it, so cstr + "Alice" is nine bytes long.
const std::string cstr = typed(B_STRING_TYPE, "");
// Erased as well: the Be API's B_ERASE_FILE, which is O_TRUNC.
constexpr uint32 createErase = B_READ_WRITE | B_CREATE_FILE | O_TRUNC;

// The tests using this fixture each get a fresh root with /boot/home in it. Google Test calls
// TearDown before it destroys the fixture, so the fault hook is gone by the time root is
// destroyed.
class Storage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The three variables outlive a test, so a fault armed by one test and not reached there would
    // otherwise strike in the next, perhaps in the makeDirs below.
    failNumber = 0;
    platform::setFaultHook(failingHook);
    root.makeDirs("/boot/home");
  }
  // Also takes away a hook that a test has installed directly in place of failingHook.
  void TearDown() override { platform::setFaultHook(nullptr); }

  // The next call of kind fails with err (the nth from now with n).
  static void failNext(HostCall kind, int err, int n = 1) {
    // Only one fault can be pending, so arming another replaces it. Calls of other kinds made in
    // between do not count towards n.
    failKind = kind;
    failErrno = err;
    failNumber = n;
  }
  // Goes to the host's extended attribute itself, so the value still has its type bytes in front.
  // The name is put after the prefix as it stands: one with a percent sign or a slash must be
  // given in its escaped host form, as in "a%\b%%c" for the BeOS name "a/b%c".
  std::string raw(const std::string& beosPath, const std::string& name) const {
    std::string value;
    return readRawXattr(root.host(beosPath), "user.haiku." + name, &value) ? value : "<missing>";
  }
  // The value is stored byte for byte, so it must bring its own type. That also allows values
  // WriteAttr would not make, such as one shorter than a type.
  void writeRaw(const std::string& beosPath, const std::string& name, const std::string& value) const {
    writeRawXattr(root.host(beosPath), "user.haiku." + name, value);
  }
  // The target is written into the link unchanged, so an absolute one is a BeOS path when the
  // layer follows it. A failed ASSERT here leaves only this function: the test is marked as failed
  // but runs on.
  void link(const std::string& target, const std::string& beosPath) const {
    ASSERT_EQ(symlink(target.c_str(), root.host(beosPath).c_str()), 0) << beosPath;
  }

  // The layer resolves the tests' BeOS paths beneath this directory; root.host gives the host's
  // path for the same file.
  TempRoot root;
};

// Every name GetNextDirents yields until it gives 0, into a buffer of
// bufferSize bytes, each record where the one before ends. The last answer
// is left in result.
std::multiset<std::string> direntNames(BDirectory& dir, size_t bufferSize, int32* result) {
  std::vector<dirent> buffer(bufferSize / sizeof(dirent) + 1);
  std::multiset<std::string> names;
  while ((*result = dir.GetNextDirents(buffer.data(), bufferSize)) > 0) {
    const char* at = reinterpret_cast<const char*>(buffer.data());
    for (int32 n = 0; n < *result; ++n) {
      const dirent* entry = reinterpret_cast<const dirent*>(at);
      names.insert(entry->d_name);
      at += entry->d_reclen;
    }
    EXPECT_LE(static_cast<size_t>(at - reinterpret_cast<const char*>(buffer.data())), bufferSize);
  }
  return names;
}

// The path an entry names, as GetPath gives it, or what GetPath answered.
std::string pathOf(const BEntry& entry) {
  BPath path;
  status_t status = entry.GetPath(&path);
  // The text for a failure cannot be taken for a path, since a path here begins with a slash.
  // Tests can therefore compare one string for both outcomes.
  return status == B_OK ? path.Path() : "status " + std::to_string(status);
}

// The object is unset, so there is no directory to take a relative path from: "boot/new" is a bad
// value, while an empty path counts as an entry not found. What lies on the host is then looked at
// as well, so that a status without its effect, or an effect without its status, fails the test.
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
    // The empty and the relative path name nothing beneath the root that could be looked up on the
    // host, so only their status is checked.
    if (*row.path == '/') {
      struct stat st;
      bool isDir = stat(root.host(row.path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      // Tested in both directions: a directory must be there after B_OK and after B_FILE_EXISTS,
      // whose row names /boot/home, and must be missing after the other failures.
      EXPECT_EQ(isDir, row.status == B_OK || row.status == B_FILE_EXISTS);
    }
  }
}

// Each row goes through WriteAttr, is compared with the raw host value, and is then read back. The
// stored value is four bytes longer than the data because of the type in front, but both
// WriteAttr's answer and info.size count the data alone: "Alice" with its NUL is 6 to the API and
// 10 bytes on the host.
TEST_F(Storage, AttributesHoldTheTypeInHostOrderThenTheData) {
  struct Row {
    const char* name;
    type_code type;
    std::string data;
  };
  const Row rows[] = {
      {"string with its NUL", B_STRING_TYPE, std::string("Alice\0", 6)},
      {"bool", B_BOOL_TYPE, std::string("1\0", 2)},
      {"no data", B_STRING_TYPE, ""},
      {"NULs inside", B_STRING_TYPE, std::string("a\0b\0", 4)},
      {"type with the top bit set", 0x80FF0001, "x"},
      {"longer than a small read", B_STRING_TYPE, std::string(3000, 'n')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A file of its own for each, as the file system limits a file's total.
    const std::string path = std::string("/boot/home/") + row.name;
    BFile node(path.c_str(), createErase);
    ASSERT_EQ(node.InitCheck(), B_OK);
    ASSERT_EQ(node.WriteAttr(row.name, row.type, 0, row.data.data(), row.data.size()),
              static_cast<ssize_t>(row.data.size()));
    EXPECT_EQ(raw(path, row.name), typed(row.type, row.data));

    attr_info info;
    ASSERT_EQ(node.GetAttrInfo(row.name, &info), B_OK);
    EXPECT_EQ(info.type, row.type);
    EXPECT_EQ(info.size, static_cast<off_t>(row.data.size()));

    // Whatever type is asked for, the data comes back.
    for (type_code asked : {type_code{0}, B_BOOL_TYPE, B_STRING_TYPE}) {
      // Ten bytes more than the data, so the count returned has to come from the attribute and not
      // from the buffer's size.
      std::string back(row.data.size() + 10, '?');
      ssize_t got = node.ReadAttr(row.name, asked, 0, &back[0], back.size());
      ASSERT_EQ(got, static_cast<ssize_t>(row.data.size()));
      EXPECT_EQ(back.substr(0, static_cast<size_t>(got)), row.data);
    }
  }
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // The bytes Haiku's tools write on this host: "CSTR" low byte first.
  EXPECT_EQ(raw("/boot/home/bool", "bool"), std::string("LOOB1\0", 6));
#endif
}

// A percent sign is stored as two, and a slash, which comes back from the host name as itself, as
// a percent sign and a backslash. So "%/" becomes two percent signs followed by a percent sign and
// a backslash. Because a literal percent sign is always doubled, the name "%\" stays distinct from
// an escaped slash.
TEST_F(Storage, AttributeNamesEscapePercentAndSlash) {
  root.writeFile("/boot/home/person", "");
  struct Row {
    const char* name;
    const char* xattr;
  };
  const Row rows[] = {
      {"META:nickname", "user.haiku.META:nickname"},
      {"50%", "user.haiku.50%%"},
      {"a/b", "user.haiku.a%\\b"},
      {"%/", "user.haiku.%%%\\"},
      {"%\\", "user.haiku.%%\\"},  // a backslash of its own is no escape
  };
  BFile node("/boot/home/person", B_READ_WRITE);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The data is the name itself, so a value read back under the wrong name would show. It is
    // written without a NUL.
    ASSERT_EQ(node.WriteAttr(row.name, B_STRING_TYPE, 0, row.name, std::strlen(row.name)),
              static_cast<ssize_t>(std::strlen(row.name)));
    std::string value;
    ASSERT_TRUE(readRawXattr(root.host("/boot/home/person"), row.xattr, &value));
    EXPECT_EQ(value, typedString(row.name));
    // Zeroed because the stored data has no NUL: the bytes left over end the string for the
    // comparison below. The longest name has 13 characters, so at least three zeros remain.
    char back[16] = {};
    EXPECT_EQ(node.ReadAttr(row.name, 0, 0, back, sizeof back), static_cast<ssize_t>(std::strlen(row.name)));
    EXPECT_STREQ(back, row.name);
  }
  // As many host attributes as rows means that no two names were escaped to the same one.
  EXPECT_EQ(rawAttrs(root.host("/boot/home/person")).size(), std::size(rows));
}

TEST_F(Storage, WriteAttrReplacesTheWholeValue) {
  root.writeFile("/boot/home/person", "");
  // Longer than the new value and of another type, so either a leftover tail or a kept type would
  // show in the comparison.
  writeRaw("/boot/home/person", "META:nickname", typedBool("a much longer old nickname"));
  BFile node("/boot/home/person", B_READ_WRITE);
  ASSERT_EQ(node.WriteAttr("META:nickname", B_STRING_TYPE, 0, "Bo", 3), 3);
  EXPECT_EQ(raw("/boot/home/person", "META:nickname"), cstr + std::string("Bo\0", 3));
}

// The offset counts from the start of the data, after the type: offset 3 in "Alice" gives "ce"
// however much is asked for. An offset equal to the length reads nothing, and one past it is a bad
// value. Offset and length together may not exceed 40960, so 0 + 40961 and 40000 + 961 are both
// refused, whatever the attribute holds.
TEST_F(Storage, ReadAttrCopiesOnlyWhatFitsFromTheOffset) {
  root.writeFile("/boot/home/person", "");
  writeRaw("/boot/home/person", "nick", cstr + "Alice");
  BFile node("/boot/home/person", B_READ_WRITE);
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
      {"offset past the end", 6, 10, B_BAD_VALUE, ""},
      {"asking past the most an attribute holds", 0, 40961, B_BAD_VALUE, ""},
      {"from an offset past it", 40000, 961, B_BAD_VALUE, ""},
      {"negative offset", -1, 10, B_BAD_VALUE, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    char buffer[16];
    // The filler shows how far a read wrote. The buffer has only 16 bytes although one row claims
    // 40961, so a refused read must not touch it at all.
    std::memset(buffer, '?', sizeof buffer);
    ASSERT_EQ(node.ReadAttr("nick", 0, row.offset, buffer, row.length), row.result);
    EXPECT_EQ(std::string(buffer, row.bytes.size()), row.bytes);
    // The first byte after the expected data must still be the filler; for a refused read that is
    // the first byte of the buffer.
    EXPECT_EQ(buffer[row.bytes.size()], '?');
  }
  // A null buffer is refused even when no bytes are asked for.
  EXPECT_EQ(node.ReadAttr("nick", 0, 0, nullptr, 0), B_BAD_VALUE);
  // A write at an offset puts zero bytes before the data, as Haiku's host
  // kit does.
  EXPECT_EQ(node.WriteAttr("nick", B_STRING_TYPE, 2, "x", 1), 1);
  // Nothing of the old "Alice" survives: a write at offset 2 makes a new value of two zero bytes
  // and the "x" instead of patching the old one.
  EXPECT_EQ(raw("/boot/home/person", "nick"), cstr + std::string("\0\0x", 3));
  // Null data is a bad value even with length 0. An attribute without data is written by passing a
  // pointer that is not null and a length of 0.
  EXPECT_EQ(node.WriteAttr("nick", B_STRING_TYPE, 0, nullptr, 0), B_BAD_VALUE);
}

// A value shorter than its four type bytes counts as missing, while one with the type alone exists
// and has no data. So reading 0 bytes with B_OK and failing with B_ENTRY_NOT_FOUND are two
// different answers, and callers can tell them apart.
TEST_F(Storage, MissingAndUnreadableAttributesLeaveTheBufferUntouched) {
  const std::string person = root.host("/boot/home/person");
  root.writeFile("/boot/home/person", "");
  writeRaw("/boot/home/person", "empty", "");
  writeRaw("/boot/home/person", "short", cstr.substr(0, 3));
  writeRaw("/boot/home/person", "typeOnly", cstr);
  // Not an attribute: outside "user.haiku.".
  writeRawXattr(person, "user.foreign", cstr + "x");
  BFile open("/boot/home/person", B_READ_ONLY);
  BFile closed;
  struct Row {
    const char* name;
    const BFile* node;
    const char* attribute;
    int readErrno;  // the host's read fails with this
    status_t status;
  };
  const Row rows[] = {
      {"missing", &open, "none", 0, B_ENTRY_NOT_FOUND},
      {"no bytes at all", &open, "empty", 0, B_ENTRY_NOT_FOUND},
      {"shorter than a type", &open, "short", 0, B_ENTRY_NOT_FOUND},
      {"a type and no data", &open, "typeOnly", 0, B_OK},
      {"outside the attributes' namespace", &open, "foreign", 0, B_ENTRY_NOT_FOUND},
      {"unreadable", &open, "typeOnly", EIO, B_IO_ERROR},
      {"unreadable in a way of its own", &open, "typeOnly", ENOTSUP, platform::statusFromErrno(ENOTSUP)},
      {"node not open", &closed, "typeOnly", 0, B_FILE_ERROR},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    char buffer[8] = "xxxxxxx";
    if (row.readErrno) failNext(HostCall::GetXattr, row.readErrno);
    ssize_t got = row.node->ReadAttr(row.attribute, 0, 0, buffer, sizeof buffer);
    EXPECT_EQ(got, row.status == B_OK ? 0 : row.status);
    // Armed a second time because a fault is spent by one call, and ReadAttr has used the first.
    if (row.readErrno) failNext(HostCall::GetXattr, row.readErrno);
    attr_info info{};
    EXPECT_EQ(row.node->GetAttrInfo(row.attribute, &info), row.status);
    // The buffer must be unchanged after the failures and also after the successful read of an
    // attribute without data.
    EXPECT_STREQ(buffer, "xxxxxxx");
  }
  // Keeps the row for ENOTSUP meaningful: if it mapped to B_ENTRY_NOT_FOUND, a volume without
  // attributes would look the same as an attribute that is not there.
  EXPECT_NE(platform::statusFromErrno(ENOTSUP), B_ENTRY_NOT_FOUND);
}

TEST_F(Storage, ValuesOfEveryLengthAreReadWhole) {
  root.writeFile("/boot/home/person", "");
  BFile node("/boot/home/person", B_READ_WRITE);
  struct Row {
    const char* name;
    size_t length;
    int firstReadErrno;  // the first host read fails with this
  };
  // Either side of what one small read holds, and a value that grows
  // between the first read and the next.
  const Row rows[] = {
      {"empty", 0, 0},   {"just fits", 252, 0},         {"one byte over", 253, 0},
      {"long", 3000, 0}, {"grew meanwhile", 5, ERANGE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string data(row.length, 'n');
    if (!data.empty()) data.back() = 'e';
    ASSERT_EQ(node.WriteAttr("nick", B_STRING_TYPE, 0, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    if (row.firstReadErrno) failNext(HostCall::GetXattr, row.firstReadErrno);
    std::string back(row.length + 1, '?');
    ASSERT_EQ(node.ReadAttr("nick", 0, 0, &back[0], back.size()), static_cast<ssize_t>(row.length));
    EXPECT_EQ(back.substr(0, row.length), data);
    attr_info info{};
    ASSERT_EQ(node.GetAttrInfo("nick", &info), B_OK);
    EXPECT_EQ(info.size, static_cast<off_t>(row.length));
  }
}

// GetAttrInfo reads the whole value, and a ReadAttr of the same attribute
// right after it takes that value rather than reading it again; any call on
// the node between them, or an earlier such ReadAttr, makes it read afresh.
// The host's value changes after GetAttrInfo, so a stale read shows.
TEST_F(Storage, AValueReadForItsInfoServesOnlyTheReadRightAfter) {
  const std::string path = "/boot/home/person";
  root.writeFile(path, "");
  BFile node(path.c_str(), B_READ_WRITE);
  char name[B_ATTR_NAME_LENGTH];
  struct stat st;
  struct Row {
    const char* name;
    std::function<void()> between;
    std::string read;  // what ReadAttr("nick") then gives, "<missing>" for none
  } rows[] = {
      {"nothing", [] {}, "old"},
      {"the read itself", [&] { node.ReadAttr("nick", 0, 0, name, sizeof name); }, "new"},
      {"its write", [&] { node.WriteAttr("nick", B_STRING_TYPE, 0, "mine", 4); }, "mine"},
      {"its removal", [&] { node.RemoveAttr("nick"); }, "<missing>"},
      {"another's write", [&] { node.WriteAttr("other", B_STRING_TYPE, 0, "x", 1); }, "new"},
      {"another's read", [&] { node.ReadAttr("other", 0, 0, name, sizeof name); }, "new"},
      {"another's info",
       [&] {
         attr_info other;
         node.GetAttrInfo("other", &other);
       },
       "new"},
      {"a listing", [&] { node.GetNextAttrName(name); }, "new"},
      {"a stat", [&] { node.GetStat(&st); }, "new"},
      {"a sync", [&] { node.Sync(); }, "new"},
      {"the node opened again", [&] { node.SetTo(path.c_str(), B_READ_WRITE); }, "new"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    writeRaw(path, "nick", typed(B_STRING_TYPE, "old"));
    writeRaw(path, "other", typed(B_STRING_TYPE, "o"));
    attr_info info{};
    ASSERT_EQ(node.GetAttrInfo("nick", &info), B_OK);
    EXPECT_EQ(info.size, 3);
    writeRaw(path, "nick", typed(B_STRING_TYPE, "new"));
    row.between();
    char back[8] = {};
    ssize_t got = node.ReadAttr("nick", 0, 0, back, sizeof back);
    EXPECT_EQ(got < 0 ? "<missing>" : std::string(back, static_cast<size_t>(got)), row.read);
  }
  // Nor is one attribute's value served for another's.
  attr_info info{};
  ASSERT_EQ(node.GetAttrInfo("nick", &info), B_OK);
  char back[8] = {};
  EXPECT_EQ(node.ReadAttr("other", 0, 0, back, sizeof back), 1);
  EXPECT_STREQ(back, "o");
}

// A new file gets the mode 0666 less the umask, so 027 gives 0640. An existing file is emptied in
// place and not replaced, which is why its attributes are still there afterwards.
TEST_F(Storage, CreateEraseModeCreatesOrEmptiesAndKeepsAttributes) {
  mode_t old = umask(027);
  {
    BFile fresh("/boot/home/new", createErase);
    ASSERT_EQ(fresh.InitCheck(), B_OK);
  }
  // The umask belongs to the whole process, so it is put back as soon as the file has been made.
  umask(old);
  struct stat st;
  ASSERT_EQ(stat(root.host("/boot/home/new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_size, 0);

  root.writeFile("/boot/home/old", "a longer list than the new one");
  writeRaw("/boot/home/old", "other", cstr + "kept");
  BFile emptied("/boot/home/old", createErase);
  ASSERT_EQ(emptied.InitCheck(), B_OK);
  off_t size = -1;
  ASSERT_EQ(emptied.GetSize(&size), B_OK);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(raw("/boot/home/old", "other"), cstr + "kept");
}

TEST_F(Storage, FailIfExistsNeverOpensWhatIsAlreadyThere) {
  const uint32_t mode = B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS;
  root.writeFile("/boot/home/list", "old list");
  link("/boot/home/list", "/boot/home/toList");
  link("/boot/home/planted", "/boot/home/dangling");
  struct Row {
    const char* name;
    const char* leaf;  // in /boot/home
    status_t status;
  };
  const Row rows[] = {
      {"missing", "fresh", B_OK},
      {"existing file", "list", B_FILE_EXISTS},
      {"link to a file", "toList", B_FILE_EXISTS},
      {"dangling link", "dangling", B_FILE_EXISTS},
  };
  BDirectory home("/boot/home");
  // Opened by the whole path, then by the name within the open directory.
  for (bool relative : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (relative ? ", relative" : ", by path"));
      BFile file;
      status_t status = relative ? file.SetTo(&home, row.leaf, mode)
                                 : file.SetTo(("/boot/home/" + std::string(row.leaf)).c_str(), mode);
      EXPECT_EQ(status, row.status);
      if (status == B_OK) {
        EXPECT_EQ(file.Write("new", 3), 3);
      }
    }
    EXPECT_EQ(root.readFile("/boot/home/list"), "old list");
    EXPECT_FALSE(root.exists("/boot/home/planted"));
    EXPECT_EQ(root.readFile("/boot/home/fresh"), "new");
    ASSERT_EQ(unlink(root.host("/boot/home/fresh").c_str()), 0);
  }
}

TEST_F(Storage, ReadAndWriteMoveOnFromTheStart) {
  {
    BFile out("/boot/home/list", createErase);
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
}

// Opening succeeds on a directory and on a FIFO too, so InitCheck alone does not tell that a plain
// file was opened. Code that needs one has to ask IsFile, or find B_IS_A_DIRECTORY when it reads.
TEST_F(Storage, FileOpensWhateverIsThereAndOnlyReadingTellsADirectory) {
  ASSERT_EQ(mkfifo(root.host("/boot/home/fifo").c_str(), 0644), 0);
  root.writeFile("/boot/home/list", "abc");
  link("/boot/home/list", "/boot/home/toList");
  struct Row {
    const char* name;
    const char* path;
    bool plain;
    ssize_t read;
  } rows[] = {
      {"plain file", "/boot/home/list", true, 1},
      {"link to it, followed", "/boot/home/toList", true, 1},
      {"directory", "/boot/home", false, B_IS_A_DIRECTORY},
      {"FIFO with no writer, not waited for", "/boot/home/fifo", false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // O_NONBLOCK matters for the FIFO: without it, opening one for reading waits until a writer
    // comes, and the test would hang. With no writer, the read then gives 0.
    BFile file(row.path, B_READ_ONLY | O_NONBLOCK);
    ASSERT_EQ(file.InitCheck(), B_OK);
    EXPECT_EQ(file.IsFile(), row.plain);
    char byte;
    EXPECT_EQ(file.Read(&byte, 1), row.read);
  }
}

// What a node or an entry says it is: a link is a link itself, to
// whatever it leads or to nothing.
TEST_F(Storage, NodesAndEntriesTellTheirKindWithoutFollowingALink) {
  root.writeFile("/boot/home/file", "");
  ASSERT_EQ(mkfifo(root.host("/boot/home/fifo").c_str(), 0600), 0);
  link("/boot/home", "/boot/home/toHome");
  link("/boot/home/file", "/boot/home/toFile");
  link("/boot/home/gone", "/boot/home/dangling");
  enum Kind { none, file, directory, symLink, other };
  struct Row {
    const char* dir;
    const char* leaf;
    Kind kind;
  } rows[] = {
      {"/boot", "home", directory},      {"/boot/home", "file", file},      {"/boot/home", "fifo", other},
      {"/boot/home", "toHome", symLink}, {"/boot/home", "toFile", symLink}, {"/boot/home", "dangling", symLink},
      {"/boot/home", "none", none},
  };
  for (const Row& row : rows) {
    const std::string path = std::string(row.dir) + "/" + row.leaf;
    SCOPED_TRACE(path);
    BEntry entry(path.c_str());
    BDirectory dir(row.dir);
    BNode node;
    node.SetTo(&dir, row.leaf);
    for (const BStatable* statable : {static_cast<const BStatable*>(&entry), static_cast<const BStatable*>(&node)}) {
      EXPECT_EQ(statable->IsFile(), row.kind == file);
      EXPECT_EQ(statable->IsDirectory(), row.kind == directory);
      EXPECT_EQ(statable->IsSymLink(), row.kind == symLink);
    }
    EXPECT_EQ(entry.Exists(), row.kind != none);
    EXPECT_EQ(node.InitCheck(), row.kind == none ? B_ENTRY_NOT_FOUND : B_OK);
  }
}

TEST_F(Storage, NodeOpensALinkItselfNeverWhatItNames) {
  root.writeFile("/boot/home/file", "");
  writeRaw("/boot/home/file", "nick", cstr + "A");
  link("/boot/home/file", "/boot/home/link");
  link("/boot/home/gone", "/boot/home/dangling");
  link("loop", "/boot/home/loop");
  struct Row {
    const char* name;
    const char* path;  // within /boot/home
    status_t status;
    ssize_t read;
  };
  const Row rows[] = {
      {"file", "file", B_OK, 1},
      {"link to it", "link", B_OK, B_ENTRY_NOT_FOUND},
      {"dangling link", "dangling", B_OK, B_ENTRY_NOT_FOUND},
      {"link to itself", "loop", B_OK, B_ENTRY_NOT_FOUND},
      {"through a looping link", "loop/file", B_LINK_LIMIT, B_NO_INIT},
      {"missing", "none", B_ENTRY_NOT_FOUND, B_NO_INIT},
  };
  BDirectory home("/boot/home");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BNode node;
    EXPECT_EQ(node.SetTo(&home, row.path), row.status);
    EXPECT_EQ(node.InitCheck(), row.status);
    if (row.status != B_OK) continue;
    char c = 0;
    EXPECT_EQ(node.ReadAttr("nick", 0, 0, &c, 1), row.read);
    attr_info info{};
    EXPECT_EQ(node.GetAttrInfo("nick", &info), row.read == 1 ? B_OK : row.read);
    if (row.read != 1) {
      // Linux lets no user attribute onto a link, and nothing goes through it.
      EXPECT_LT(node.WriteAttr("nick", B_STRING_TYPE, 0, "B", 1), 0);
      EXPECT_NE(node.SetPermissions(0600), B_OK);
    }
    node.Unset();
    EXPECT_EQ(node.InitCheck(), B_NO_INIT);
  }
  EXPECT_EQ(raw("/boot/home/file", "nick"), cstr + "A");
  EXPECT_NE(permissionsOf(root.host("/boot/home/file")), 0600u);
  EXPECT_FALSE(root.exists("/boot/home/gone"));

  // Relative to a directory means relative: no directory, an unset one or
  // an absolute path sets nothing.
  BDirectory unset;
  BNode node;
  for (auto [dir, path] : {std::pair<const BDirectory*, const char*>{nullptr, "file"},
                           {&unset, "file"},
                           {&home, "/boot/home/file"},
                           {&home, nullptr}}) {
    SCOPED_TRACE(path ? path : "null");
    EXPECT_EQ(node.SetTo(dir, path), B_BAD_VALUE);
    EXPECT_EQ(node.InitCheck(), B_BAD_VALUE);
  }
}

TEST_F(Storage, DirectoryYieldsEachEntryOnceWithTheDots) {
  root.writeFile("/boot/home/contacts/123", "");
  root.writeFile("/boot/home/contacts/456", "");
  root.makeDirs("/boot/home/contacts/sub");
  link("nowhere", "/boot/home/contacts/link");
  const std::multiset<std::string> dirents = {".", "..", "123", "456", "sub", "link"};
  BDirectory top("/");
  int32 result = -1;
  EXPECT_EQ(direntNames(top, 16384, &result), (std::multiset<std::string>{".", "..", "boot"}));

  // However many a buffer holds, the same records.
  struct Row {
    const char* name;
    size_t bufferSize;
  } rows[] = {
      {"all at once", 16384},
      {"one or two a call", 64},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A final '/' names the same directory.
    BDirectory listing("/boot/home/contacts/");
    ASSERT_EQ(listing.InitCheck(), B_OK);
    result = -1;
    EXPECT_EQ(direntNames(listing, row.bufferSize, &result), dirents);
    EXPECT_EQ(result, 0);
  }
}

TEST_F(Storage, DirectoryListsMoreEntriesThanOneHostRead) {
  const std::string pad(60, 'p');
  std::multiset<std::string> expected;
  for (int i = 0; i < 2000; ++i) {
    std::string name = std::to_string(i) + pad;
    root.writeFile("/boot/home/contacts/" + name, "");
    expected.insert(name);
  }
  BDirectory listing("/boot/home/contacts");
  int32 result = -1;
  expected.insert({".", ".."});
  EXPECT_EQ(direntNames(listing, 16384, &result), expected);
  EXPECT_EQ(result, 0);
}

// A directory that is not open answers as Haiku's kits do.
TEST_F(Storage, DirectoryReadsRefuseWhatTheyCannotAnswer) {
  root.writeFile("/boot/home/file", "");
  BDirectory missing("/boot/home/none");
  BDirectory file("/boot/home/file");
  BDirectory released("/boot/home");
  released.Unset();
  EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(file.InitCheck(), B_NOT_A_DIRECTORY);
  for (BDirectory* dir : {&missing, &file, &released}) {
    dirent buffer[2];
    EXPECT_EQ(dir->GetNextDirents(buffer, sizeof buffer), B_FILE_ERROR);
  }
}

// What a read answers when the host's read fails: GetNextDirents tells the
// failure, and a directory removed meanwhile has simply ended. The listing
// goes on from where it was once the host reads again. (Our layer has no
// GetNextEntry: Haiku's answers a failed read with the end, so the program
// lists directories with GetNextDirents alone.)
TEST_F(Storage, DirectoryReadsAnswerAFailedHostReadAsHaikusDo) {
  root.writeFile("/boot/home/contacts/1", "");
  struct Row {
    const char* name;
    int err;
    int32 result;
  } rows[] = {
      {"EIO", EIO, B_IO_ERROR},
      {"ENOMEM", ENOMEM, B_NO_MEMORY},
      {"removed", ENOENT, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BDirectory dir("/boot/home/contacts");
    failNext(HostCall::ReadDir, row.err);
    dirent buffer[4];
    EXPECT_EQ(dir.GetNextDirents(buffer, sizeof buffer), row.result);
    EXPECT_EQ(failNumber, 0);
    int32 result = -1;
    EXPECT_EQ(direntNames(dir, sizeof buffer, &result), (std::multiset<std::string>{".", "..", "1"}));
    EXPECT_EQ(result, 0);
  }
}

// An entry named within an open directory is not looked up: the directory
// is there, and the name need not be yet.
TEST_F(Storage, EntryWithinADirectoryNamesItsLeafThere) {
  root.writeFile("/boot/home/file", "");
  const std::string longest(255, 'n');
  BDirectory home("/boot/home");
  BDirectory unset;
  struct Row {
    const char* name;
    const BDirectory* dir;
    std::string path;
    status_t status;
    std::string named;
  } rows[] = {
      {"a file", &home, "file", B_OK, "/boot/home/file"},
      {"a name not taken", &home, "none", B_OK, "/boot/home/none"},
      {"the longest name", &home, longest, B_OK, "/boot/home/" + longest},
      {"a name too long", &home, longest + "n", B_NAME_TOO_LONG, ""},
      {"a path through a file", &home, "file/x", B_NOT_A_DIRECTORY, ""},
      {"no directory", nullptr, "file", B_BAD_VALUE, ""},
      {"a directory not open", &unset, "file", B_BAD_VALUE, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BEntry entry(row.dir, row.path.c_str());
    EXPECT_EQ(entry.InitCheck(), row.status);
    if (row.status == B_OK) {
      EXPECT_EQ(pathOf(entry), row.named);
    }
  }
  BEntry entry;
  ASSERT_EQ(entry.SetTo(&home, "file"), B_OK);
  EXPECT_TRUE(entry.Exists());
  EXPECT_EQ(entry.Remove(), B_OK);
  EXPECT_FALSE(root.exists("/boot/home/file"));
}

// The leaf may be missing, but the way to it may not: "/boot/home/none" is a valid entry that does
// not exist, "/boot/none/file" is no entry at all. Asking for links to be followed changes nothing
// where there is no link.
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
      {"following no link", "/boot/home/file", true, B_OK, true},
      {"following no link to nothing", "/boot/home/none", true, B_OK, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BEntry entry(row.path.c_str(), row.traverse);
    EXPECT_EQ(entry.InitCheck(), row.status);
    EXPECT_EQ(entry.Exists(), row.exists);
    // InitCheck keeps the particular reason for a failed set, but GetPath answers B_NO_INIT
    // whatever that reason was.
    EXPECT_EQ(pathOf(entry), row.status == B_OK ? row.path : "status " + std::to_string(B_NO_INIT));
  }
}

// A move by path or into an open directory replaces what is at the new name
// only when asked to, and otherwise never, also where the file system cannot
// refuse it in the move itself: there a link is made at the new name, which
// fails for anything there, and the old name removed after it. Where no link
// can be made either, the new name is statted first and the move is a
// plain rename, as Haiku's always is.
TEST_F(Storage, MovesReplaceOnlyWhenAskedTo) {
  enum class At { Nothing, File, DanglingLink };
  struct Row {
    const char* name;
    At target;
    bool clobber;
    status_t status;
  };
  const Row rows[] = {
      {"a new name", At::Nothing, false, B_OK},
      {"a new name, clobber", At::Nothing, true, B_OK},
      {"a taken name", At::File, false, B_FILE_EXISTS},
      {"a name taken by a dangling link", At::DanglingLink, false, B_FILE_EXISTS},
      {"a taken name, clobber", At::File, true, B_OK},
  };
  // How the file system answers a rename that must not replace (its first
  // rename), and a hard link; 0: as it should.
  struct FileSystem {
    const char* name;
    int noReplace;
    int link;
  };
  const FileSystem fileSystems[] = {
      {"", 0, 0},
      {", RENAME_NOREPLACE refused with EINVAL", EINVAL, 0},
      {", RENAME_NOREPLACE refused with ENOSYS", ENOSYS, 0},
      {", RENAME_NOREPLACE refused with EINVAL and no hard link (EPERM)", EINVAL, EPERM},
      {", RENAME_NOREPLACE refused with ENOSYS and no hard link (ENOSYS)", ENOSYS, ENOSYS},
      {", RENAME_NOREPLACE refused with EINVAL and no hard link (ENOTSUP)", EINVAL, ENOTSUP},
  };
  BDirectory contacts;
  for (const FileSystem& fs : fileSystems) {
    for (const Row& row : rows) {
      if (fs.noReplace && row.clobber) continue;
      SCOPED_TRACE(std::string("MoveTo a directory, ") + row.name + fs.name);
      removeTree(root.host("/boot/home"));
      root.writeFile("/boot/home/.new", "new");
      root.makeDirs("/boot/home/contacts");
      if (row.target == At::File) root.writeFile("/boot/home/contacts/11", "old");
      if (row.target == At::DanglingLink) link("nowhere", "/boot/home/contacts/11");
      ASSERT_EQ(contacts.SetTo("/boot/home/contacts"), B_OK);
      BEntry entry("/boot/home/.new");
      bool renamed = false;
      status_t status;
      {
        ScopedFaultHook hook([&](HostCall call, platform::HostTarget) {
          if (call == HostCall::Rename && !renamed) return renamed = true, fs.noReplace;
          return call == HostCall::Link ? fs.link : 0;
        });
        status = entry.MoveTo(&contacts, "11", row.clobber);
      }
      EXPECT_EQ(status, row.status);
      bool moved = row.status == B_OK;
      EXPECT_EQ(root.exists("/boot/home/.new"), !moved);
      if (row.target != At::DanglingLink) {
        EXPECT_EQ(root.readFile("/boot/home/contacts/11"), moved ? "new" : "old");
      } else {
        struct stat st;
        EXPECT_EQ(lstat(root.host("/boot/home/contacts/11").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
      }
      EXPECT_EQ(pathOf(entry), moved ? "/boot/home/contacts/11" : "/boot/home/.new");
    }
  }
  platform::setFaultHook(failingHook);
  // Linux makes no hard link of a directory (EPERM): a directory moves all
  // the same where RENAME_NOREPLACE is refused.
  removeTree(root.host("/boot/home"));
  root.makeDirs("/boot/home/.new");
  root.makeDirs("/boot/home/contacts");
  ASSERT_EQ(contacts.SetTo("/boot/home/contacts"), B_OK);
  {
    BEntry dir("/boot/home/.new");
    failNext(HostCall::Rename, EINVAL);
    EXPECT_EQ(dir.MoveTo(&contacts, "11"), B_OK);
    EXPECT_EQ(entriesOf(root.host("/boot/home/contacts")), std::set<std::string>{"11"});
  }
  // Where the new name cannot be statted, nothing moves.
  removeTree(root.host("/boot/home"));
  root.writeFile("/boot/home/.new", "new");
  root.makeDirs("/boot/home/contacts");
  ASSERT_EQ(contacts.SetTo("/boot/home/contacts"), B_OK);
  {
    BEntry file("/boot/home/.new");
    ScopedFaultHook hook([](HostCall call, platform::HostTarget target) {
      if (call == HostCall::Rename) return EINVAL;
      if (call == HostCall::Link) return EPERM;
      return call == HostCall::Stat && target.path && std::strcmp(target.path, "11") == 0 ? EIO : 0;
    });
    EXPECT_EQ(file.MoveTo(&contacts, "11"), B_IO_ERROR);
    EXPECT_EQ(entriesOf(root.host("/boot/home/contacts")), std::set<std::string>{});
    EXPECT_EQ(root.readFile("/boot/home/.new"), "new");
  }
  // Where the old name cannot be removed after the link, the new name goes
  // again: a move that fails leaves the entry where it was.
  removeTree(root.host("/boot/home"));
  root.writeFile("/boot/home/.new", "new");
  root.makeDirs("/boot/home/contacts");
  ASSERT_EQ(contacts.SetTo("/boot/home/contacts"), B_OK);
  BEntry entry("/boot/home/.new");
  platform::setFaultHook([](HostCall call, platform::HostTarget) {
    static bool unlinked = false;
    if (call == HostCall::Rename) return ENOSYS;
    if (call == HostCall::Unlink && !unlinked) return (unlinked = true), EPERM;
    return 0;
  });
  EXPECT_EQ(entry.MoveTo(&contacts, "11"), B_NOT_ALLOWED);
  EXPECT_EQ(entriesOf(root.host("/boot/home/contacts")), std::set<std::string>{});
  EXPECT_EQ(root.readFile("/boot/home/.new"), "new");
  // Nothing to move, or nowhere to.
  EXPECT_EQ(BEntry().MoveTo(&contacts, "11"), B_NO_INIT);
  EXPECT_EQ(entry.MoveTo(nullptr, "11"), B_BAD_VALUE);
  EXPECT_EQ(entry.Rename(nullptr), B_BAD_VALUE);
}

// As Haiku's: a directory is removed as a directory, which only an empty
// one can be, and a link is removed itself, never what it leads to.
TEST_F(Storage, RemoveTakesAwayFilesLinksAndEmptyDirectories) {
  root.writeFile("/boot/home/file", "");
  link("nowhere", "/boot/home/dangling");
  root.makeDirs("/boot/home/empty");
  root.writeFile("/boot/home/full/file", "");
  link("full", "/boot/home/todir");
  struct Row {
    const char* path;
    status_t status;
    bool stays;
  } rows[] = {
      {"/boot/home/file", B_OK, false},
      {"/boot/home/dangling", B_OK, false},
      {"/boot/home/todir", B_OK, false},
      {"/boot/home/empty", B_OK, false},
      {"/boot/home/full", B_DIRECTORY_NOT_EMPTY, true},
      {"/boot/home/none", B_ENTRY_NOT_FOUND, false},
  };
  // The link to "full" is removed before "full" itself is tried. Had the link been followed, the
  // answer would have been B_DIRECTORY_NOT_EMPTY, and the file inside shows at the end that
  // nothing beneath was touched.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    BEntry entry(row.path);
    EXPECT_EQ(entry.Remove(), row.status);
    EXPECT_EQ(entry.Exists(), row.stays);
  }
  EXPECT_TRUE(root.exists("/boot/home/full/file"));
  EXPECT_EQ(BEntry().Remove(), B_NO_INIT);
}

// Changing a node goes by its open file, changing an entry by its name, and both must reach the
// same file. A file opened only for reading can still have its permissions changed. Owner and
// group are set to the process's own, which needs no special rights.
TEST_F(Storage, PermissionsOwnerAndGroupOfANodeOrAnEntry) {
  root.writeFile("/boot/home/list", "");
  BFile node("/boot/home/list", B_READ_ONLY);
  BEntry entry("/boot/home/list");
  for (auto [name, statable, bits] : {std::tuple<const char*, BStatable*, mode_t>{"node", &node, 0640},
                                      std::tuple<const char*, BStatable*, mode_t>{"entry", &entry, 0604}}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(statable->SetPermissions(bits), B_OK);
    EXPECT_EQ(permissionsOf(root.host("/boot/home/list")), bits);
    EXPECT_EQ(statable->SetOwner(geteuid()), B_OK);
    EXPECT_EQ(statable->SetGroup(getegid()), B_OK);
  }
  EXPECT_EQ(BDirectory("/boot/home").Sync(), B_OK);
  node.Unset();
  BEntry unset;
  // As Haiku's: the status of what is not set is the status its open gave,
  // and a change of it is a file error.
  off_t size = 0;
  EXPECT_EQ(node.GetSize(&size), B_NO_INIT);
  EXPECT_EQ(BFile("/boot/none", B_READ_ONLY).GetSize(&size), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(unset.GetSize(&size), B_NO_INIT);
  EXPECT_EQ(unset.SetPermissions(0600), B_FILE_ERROR);
  EXPECT_EQ(node.SetPermissions(0600), B_FILE_ERROR);
  EXPECT_EQ(node.Sync(), B_FILE_ERROR);
}

// The root is read once for a process: a changed ROSTERHOP_ROOT counts only
// once the layer forgets the root it took, as a new process would.
TEST_F(Storage, PathsLieBeneathTheRootReadOnce) {
  TempRoot other(false);
  other.writeFile("/only-here", "x");
  EXPECT_EQ(BFile("/only-here", B_READ_ONLY).InitCheck(), B_ENTRY_NOT_FOUND);
  setenv("ROSTERHOP_ROOT", other.dir().c_str(), 1);
  // The variable has changed but the layer still uses the root it took before, so the file is not
  // found until forgetRoot is called.
  EXPECT_EQ(BFile("/only-here", B_READ_ONLY).InitCheck(), B_ENTRY_NOT_FOUND);
  platform::forgetRoot();
  EXPECT_EQ(BFile("/only-here", B_READ_ONLY).InitCheck(), B_OK);
  // Unset, empty or "/", the root is the host's own.
  for (const char* host : {static_cast<const char*>(nullptr), "", "/"}) {
    SCOPED_TRACE(host ? "\"" + std::string(host) + "\"" : "unset");
    if (host)
      setenv("ROSTERHOP_ROOT", host, 1);
    else
      unsetenv("ROSTERHOP_ROOT");
    platform::forgetRoot();
    // With the host's own root, the whole host path of the file is also its BeOS path.
    EXPECT_EQ(BFile((other.dir() + "/only-here").c_str(), B_READ_ONLY).InitCheck(), B_OK);
  }
  // Brings back the fixture's root, since both the environment and the root the layer remembers
  // belong to the process and not to this test.
  setenv("ROSTERHOP_ROOT", root.dir().c_str(), 1);
  platform::forgetRoot();
}

// The kernel answers EAGAIN where a rename or a mount elsewhere races with
// its resolution of ".." within the root: an open is tried again, a few
// times, and then fails as the host says. Any other failure is told at once.
TEST_F(Storage, AnOpenIsTriedAgainOnlyAFewTimesAndOnlyForEAGAIN) {
  root.writeFile("/boot/home/list", "list");
  ASSERT_EQ(BFile("/boot/home/list", B_READ_ONLY).InitCheck(), B_OK);  // the root is open
  // Static, so that the hook below can use them without capturing anything.
  static int refusals, opens, err;
  platform::setFaultHook([](HostCall call, platform::HostTarget) {
    if (call != HostCall::Open) return 0;
    // Counts first and compares afterwards: with 3 refusals the opens numbered 1 to 3 fail and the
    // fourth succeeds, which is the refusals + 1 expected below. With 1000 the layer has to give
    // up long before the hook does.
    return ++opens <= refusals ? err : 0;
  });
  struct Row {
    const char* name;
    int err;
    int refusals;
    status_t status;
  };
  const Row rows[] = {
      {"a few races", EAGAIN, 3, B_OK},
      {"races without end", EAGAIN, 1000, B_WOULD_BLOCK},
      {"a kernel without openat2", ENOSYS, 1000, platform::statusFromErrno(ENOSYS)},
      {"a sandbox that refuses it", EPERM, 1000, B_NOT_ALLOWED},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    refusals = row.refusals;
    err = row.err;
    opens = 0;
    EXPECT_EQ(BFile("/boot/home/list", B_READ_ONLY).InitCheck(), row.status);
    if (row.status == B_OK) {
      EXPECT_EQ(opens, row.refusals + 1);
    } else if (row.err == EAGAIN) {
      // A loose upper bound, so that the exact number of tries can change without breaking the
      // test. The 1000 refusals make sure that the layer's own limit ends the tries.
      EXPECT_LT(opens, 20) << "tried again without end";
    } else {
      EXPECT_EQ(opens, 1);
    }
  }
}

TEST_F(Storage, TheSeamFailsTheChosenCallWithoutMakingIt) {
  root.writeFile("/boot/home/list", "list");
  writeRaw("/boot/home/list", "nick", cstr + "A");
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
      {"open", HostCall::Open, EMFILE, B_NO_MORE_FDS, [] { return BFile("/boot/home/new", createErase).InitCheck(); },
       [&] { return root.exists("/boot/home/new"); }},
      {"write", HostCall::Write, EIO, B_IO_ERROR,
       [] { return static_cast<status_t>(BFile("/boot/home/list", O_WRONLY).Write("new", 3)); },
       [&] { return root.readFile("/boot/home/list") != "list"; }},
      {"read", HostCall::Read, EIO, B_IO_ERROR,
       [&] { return static_cast<status_t>(BFile("/boot/home/list", B_READ_ONLY).Read(buffer, 8)); }, nullptr},
      {"fsync", HostCall::Fsync, EIO, B_IO_ERROR, [] { return BFile("/boot/home/list", 0).Sync(); }, nullptr},
      {"setxattr", HostCall::SetXattr, ENOSPC, B_DEVICE_FULL,
       [] {
         return static_cast<status_t>(
             BFile("/boot/home/list", B_READ_WRITE).WriteAttr("nick", B_STRING_TYPE, 0, "B", 1));
       },
       [&] { return raw("/boot/home/list", "nick") != cstr + "A"; }},
      {"getxattr", HostCall::GetXattr, ENOMEM, B_NO_MEMORY,
       [&] { return static_cast<status_t>(BFile("/boot/home/list", B_READ_ONLY).ReadAttr("nick", 0, 0, buffer, 8)); },
       nullptr},
      {"mkdir", HostCall::Mkdir, EROFS, B_READ_ONLY_DEVICE,
       [] { return BDirectory().CreateDirectory("/boot/home/dir", nullptr); },
       [&] { return root.exists("/boot/home/dir"); }},
      {"rename", HostCall::Rename, EBUSY, B_BUSY, [] { return BEntry("/boot/home/list").Rename("moved", true); },
       [&] { return root.exists("/boot/home/moved"); }},
      {"unlink", HostCall::Unlink, EPERM, B_NOT_ALLOWED, [] { return BEntry("/boot/home/list").Remove(); },
       [&] { return !root.exists("/boot/home/list"); }},
      {"readdir", HostCall::ReadDir, EIO, B_IO_ERROR,
       [] {
         dirent entries[4];
         return BDirectory("/boot/home").GetNextDirents(entries, sizeof entries);
       },
       nullptr},
      {"stat", HostCall::Stat, ELOOP, B_LINK_LIMIT,
       [] {
         struct stat st;
         return BEntry("/boot/home/list").GetStat(&st);
       },
       nullptr},
      {"chmod", HostCall::Chmod, EPERM, B_NOT_ALLOWED,
       [] { return BFile("/boot/home/list", B_READ_ONLY).SetPermissions(0600); },
       [&] {
         struct stat st;
         return stat(root.host("/boot/home/list").c_str(), &st) != 0 || (st.st_mode & 0777) == 0600;
       }},
      {"chown", HostCall::Chown, EPERM, B_NOT_ALLOWED, [] { return BFile("/boot/home/list", B_READ_ONLY).SetOwner(0); },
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

namespace {

// Every attribute name GetNextAttrName yields until it stops, and how.
std::vector<std::string> attrNames(BNode& node, status_t* end) {
  std::vector<std::string> names;
  // GetNextAttrName is not told a size, so the buffer must have the full B_ATTR_NAME_LENGTH.
  char name[B_ATTR_NAME_LENGTH];
  while ((*end = node.GetNextAttrName(name)) == B_OK) names.push_back(name);
  return names;
}

}  // namespace

// Only Haiku's attributes are listed, by their BeOS names; the list is taken
// once, and every attribute copies to another file through the Be API, as the
// Gim-ICQ writer copies them.
TEST_F(Storage, AttributeNamesListHaikusAttributesAndCopyThemAll) {
  const std::string from = root.host("/boot/home/from");
  root.writeFile("/boot/home/from", "");
  root.writeFile("/boot/home/to", "");
  writeRaw("/boot/home/from", "META:nickname", cstr + "Al");
  // The host name stands for the BeOS name "a/b%c": the percent sign and backslash are a slash,
  // and the doubled percent sign is a single one.
  writeRaw("/boot/home/from", "a%\\b%%c", typedBool("1"));
  writeRaw("/boot/home/from", "bad%escape", cstr);  // no BeOS name: left out
  writeRawXattr(from, "user.foreign", "x");
  BFile node("/boot/home/from", B_READ_ONLY);
  status_t end;
  std::vector<std::string> names = attrNames(node, &end);
  EXPECT_EQ(end, B_ENTRY_NOT_FOUND);
  // Compared as sets because the host promises no order of names. The count checked next rules out
  // a name listed twice, which a set would hide.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"META:nickname", "a/b%c"}));
  ASSERT_EQ(names.size(), 2u);

  writeRaw("/boot/home/from", "later", cstr);
  EXPECT_EQ(attrNames(node, &end), std::vector<std::string>{}) << "the list as it was taken";
  EXPECT_EQ(end, B_ENTRY_NOT_FOUND);

  BFile to("/boot/home/to", B_READ_WRITE);
  for (const std::string& name : names) {
    attr_info info;
    ASSERT_EQ(node.GetAttrInfo(name.c_str(), &info), B_OK);
    // info.size leaves out the type bytes, so it is exactly the room ReadAttr needs and the length
    // WriteAttr must be given. The type travels separately, through info.type.
    std::string data(static_cast<size_t>(info.size), '\0');
    ASSERT_EQ(node.ReadAttr(name.c_str(), info.type, 0, &data[0], data.size()), info.size);
    ASSERT_EQ(to.WriteAttr(name.c_str(), info.type, 0, data.data(), data.size()), info.size);
  }
  EXPECT_EQ(raw("/boot/home/to", "META:nickname"), cstr + "Al");
  EXPECT_EQ(raw("/boot/home/to", "a%\\b%%c"), typedBool("1"));

  // A node set anew lists anew; an attribute with no name is an error.
  writeRaw("/boot/home/to", "", cstr);
  // Setting the node again drops the list it had taken, even though the object is the same.
  ASSERT_EQ(node.SetTo("/boot/home/to", B_READ_ONLY), B_OK);
  names = attrNames(node, &end);
  EXPECT_EQ(end, B_ERROR);
}

TEST_F(Storage, AttributeNamesThatCannotBeListed) {
  root.writeFile("/boot/home/file", "");
  link("file", "/boot/home/link");
  BFile node("/boot/home/file", B_READ_ONLY);
  BDirectory home("/boot/home");
  BNode linked;
  ASSERT_EQ(linked.SetTo(&home, "link"), B_OK);
  // A node that is not open gives B_FILE_ERROR here, while a link, which is open but holds no
  // attributes, gives the ordinary end of the list.
  BNode unset;
  char name[B_ATTR_NAME_LENGTH];
  EXPECT_EQ(node.GetNextAttrName(nullptr), B_BAD_VALUE);
  EXPECT_EQ(unset.GetNextAttrName(name), B_FILE_ERROR);
  EXPECT_EQ(linked.GetNextAttrName(name), B_ENTRY_NOT_FOUND) << "a link holds none";
  // A volume without attributes says so; the next call lists again.
  failNext(HostCall::ListXattr, ENOTSUP);
  EXPECT_EQ(node.GetNextAttrName(name), platform::statusFromErrno(ENOTSUP));
  // The file has no attributes, so reaching the end now means that the failed listing was not kept
  // and the host was asked again.
  EXPECT_EQ(node.GetNextAttrName(name), B_ENTRY_NOT_FOUND);
}

// Sizes as Haiku's host kit takes them, on a file system that holds
// attributes that large.
TEST(StorageLimits, AttributesAndNameListsAtTheHostKitsLimits) {
  // TMPDIR decides where TempRoot makes its directory. It is needed only while the root is being
  // made and is unset right after, so that later roots do not land there too.
  setenv("TMPDIR", "/dev/shm", 1);
  TempRoot root;
  unsetenv("TMPDIR");
  root.writeFile("/big", "");
  const std::string host = root.host("/big");
  try {
    // Larger than the largest value written below, which is 4 + 40961 = 40965 bytes, so a file
    // system that takes this one can take those. If the write throws, the limits cannot be tested
    // here.
    writeRawXattr(host, "user.haiku.probe", std::string(41000, 'p'));
  } catch (const std::exception&) {
    GTEST_SKIP() << "/dev/shm holds no large extended attributes";
  }
  // One byte of data over the limit, written past the layer because WriteAttr would refuse it.
  writeRawXattr(host, "user.haiku.over", cstr + std::string(40961, 'o'));
  auto rawValue = [&](const std::string& name) {
    std::string value;
    return readRawXattr(host, "user.haiku." + name, &value) ? value : "<missing>";
  };
  BFile node("/big", B_READ_WRITE);
  const std::string most(40960, 'm');
  struct Row {
    const char* name;
    off_t offset;
    size_t length;
    ssize_t written;
  };
  const Row rows[] = {
      {"the most data", 0, most.size(), 40960},
      {"a byte more", 0, most.size() + 1, B_BAD_VALUE},
      {"the most from an offset", 40000, 960, 960},
      {"a byte more from an offset", 40000, 961, B_BAD_VALUE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Copies no more than "most" holds; for the row one byte longer, the resize after it adds the
    // missing byte.
    std::string data(most.data(), std::min(row.length, most.size()));
    data.resize(row.length, 'm');
    ASSERT_EQ(node.WriteAttr(row.name, B_STRING_TYPE, row.offset, data.data(), data.size()), row.written);
    if (row.written < 0) {
      EXPECT_EQ(rawValue(row.name), "<missing>");
      continue;
    }
    // The zero bytes before the offset are really stored: 4 + 40000 + 960 bytes for the row that
    // starts at 40000. They count towards both the limit and info.size, which is 40960 for each
    // row that succeeds.
    EXPECT_EQ(rawValue(row.name), cstr + std::string(static_cast<size_t>(row.offset), '\0') + data);
    attr_info info;
    ASSERT_EQ(node.GetAttrInfo(row.name, &info), B_OK);
    EXPECT_EQ(info.size, 40960);
  }
  char buffer[100];
  // Only 100 bytes are asked for, yet the read fails: the size of the whole value counts, not the
  // part wanted.
  EXPECT_EQ(node.ReadAttr("over", 0, 0, buffer, sizeof buffer), platform::statusFromErrno(ERANGE));
  attr_info info;
  EXPECT_EQ(node.GetAttrInfo("over", &info), platform::statusFromErrno(ERANGE));

  // 40 names of 255 bytes and their NULs are the most a listing takes.
  root.writeFile("/names", "");
  // Each host name is 11 + 241 + 3 = 255 bytes long; counting from 100 keeps the number at three
  // digits. With their NULs, 40 names take 40 times 256, or 10240 bytes.
  for (int n = 0; n < 40; ++n)
    writeRawXattr(root.host("/names"), "user.haiku." + std::string(241, 'n') + std::to_string(100 + n), "RTSC");
  BFile names("/names", B_READ_ONLY);
  status_t end;
  EXPECT_EQ(attrNames(names, &end).size(), 40u);
  EXPECT_EQ(end, B_ENTRY_NOT_FOUND);
  // Adds seven bytes to the list, making 10247. The name is no Haiku attribute and would not be
  // listed, but the host's list includes it, so it still counts towards the limit.
  writeRawXattr(root.host("/names"), "user.x", "");
  ASSERT_EQ(names.SetTo("/names", B_READ_ONLY), B_OK);
  // A list that is too long gives no names at all instead of the first ones, so a caller cannot
  // take part of a list for the whole.
  EXPECT_EQ(attrNames(names, &end).size(), 0u);
  EXPECT_EQ(end, platform::statusFromErrno(ERANGE));
}

// Links followed within the root: an absolute target is a BeOS path, and
// ".." goes no higher than the root; a host path, even one into the root,
// leads nowhere. An entry followed and a file opened by the same path reach
// the same file.
TEST_F(Storage, LinksLeadWithinTheRootOnly) {
  root.writeFile("/boot/home/lists/list", "x");
  root.makeDirs("/boot/home/links");
  TempRoot outside(false);
  outside.writeFile("/list", "outside");
  link("/boot/home/lists/list", "/boot/home/links/absolute");
  link("../lists/list", "/boot/home/links/relative");
  link("../../../../../../../../boot/home/lists/list", "/boot/home/links/past");
  link("/boot/home/lists", "/boot/home/dirlink");
  // Leads through a second link on the way: up from "links" to /boot/home, then by "dirlink" into
  // "lists".
  link("../dirlink/list", "/boot/home/links/viadir");
  // The host's path to the very file the other links reach. Taken as a BeOS path it is looked for
  // beneath the root, where no such directories exist, so it is not found.
  link(root.host("/boot/home/lists/list"), "/boot/home/links/hostpath");
  link(outside.host("/list"), "/boot/home/links/outside");
  struct Row {
    const char* name;
    status_t status;
  };
  const Row rows[] = {
      {"absolute", B_OK},
      {"relative", B_OK},
      {"past", B_OK},
      {"viadir", B_OK},
      {"hostpath", B_ENTRY_NOT_FOUND},
      {"outside", B_ENTRY_NOT_FOUND},
  };
  BDirectory links("/boot/home/links");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = std::string("/boot/home/links/") + row.name;
    BFile file(path.c_str(), B_READ_ONLY);
    ASSERT_EQ(file.InitCheck(), row.status);
    // A link in an open directory leads where the same link by path does.
    BFile inDirectory;
    EXPECT_EQ(inDirectory.SetTo(&links, row.name, B_READ_ONLY), row.status);
    BEntry entry(path.c_str(), true);
    ASSERT_EQ(entry.InitCheck(), row.status);
    // Not followed, the entry is the link itself.
    EXPECT_TRUE(BEntry(path.c_str()).IsSymLink());
    if (row.status != B_OK) continue;
    char byte = 0;
    EXPECT_EQ(file.Read(&byte, 1), 1);
    // The file outside begins with "o", so this byte also tells which file was reached.
    EXPECT_EQ(byte, 'x');
    EXPECT_TRUE(entry.IsFile());
    BPath resolved;
    ASSERT_EQ(entry.GetPath(&resolved), B_OK);
    // A followed entry gives the path of what the links lead to, with no link or ".." left in it.
    EXPECT_STREQ(resolved.Path(), "/boot/home/lists/list");
    EXPECT_STREQ(resolved.Leaf(), "list");
  }
  EXPECT_EQ(outside.readFile("/list"), "outside");
  // A directory reached past the root is the root itself.
  link("../../../../../../..", "/boot/home/links/up");
  BEntry up("/boot/home/links/up", true);
  EXPECT_EQ(pathOf(up), "/");
  BEntry entry;
  ASSERT_EQ(entry.SetTo(&links, "relative", true), B_OK);
  EXPECT_EQ(pathOf(entry), "/boot/home/lists/list");
  BPath path;
  EXPECT_EQ(BEntry().GetPath(&path), B_NO_INIT);
  EXPECT_EQ(entry.GetPath(nullptr), B_BAD_VALUE);
}

// A path is held as given, its leaf and parent read from it.
TEST_F(Storage, PathsAreHeldAsGiven) {
  struct Row {
    const char* path;
    const char* leaf;
    const char* parent;
  };
  const Row rows[] = {
      {"/boot/home/none", "none", "/boot/home"},
      {"/boot", "boot", "/"},
      {"/none/x", "x", "/none"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    BPath path(row.path);
    ASSERT_EQ(path.InitCheck(), B_OK);
    EXPECT_STREQ(path.Path(), row.path);
    EXPECT_STREQ(path.Leaf(), row.leaf);
    BPath parent;
    ASSERT_EQ(path.GetParent(&parent), B_OK);
    EXPECT_STREQ(parent.Path(), row.parent);
  }
}

// A write is one host write: what it puts may be less than asked.
TEST_F(Storage, WriteIsOneHostWriteAndMayBeShort) {
  static int writes;
  writes = 0;
  platform::setFaultHook([](HostCall call, platform::HostTarget) {
    return call == HostCall::Write && ++writes == 1 ? platform::shortenCall : 0;
  });
  BFile file("/boot/home/list", createErase);
  EXPECT_EQ(file.Write("abcdefgh", 8), 4);
  EXPECT_EQ(file.Write("efgh", 4), 4);
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(root.readFile("/boot/home/list"), "abcdefgh");
  platform::setFaultHook(failingHook);
  failNext(HostCall::Write, ENOSPC);
  EXPECT_EQ(file.Write("x", 1), platform::statusFromErrno(ENOSPC));
}
