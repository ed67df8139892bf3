// What a Be API call answers when a host call under it fails, on our layer
// and on Haiku's kits: the probe makes one call, and strace's system-call
// injection fails a host call under it. Each row is one host failure and
// what each build's call gives for it, so that our layer is held to Haiku's
// answers, and the calls whose answer hides a failure are known by name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/needs.h"
#include "support/run_tool.h"
#include "support/temp_root.h"

namespace {

using namespace std::string_literals;

struct Row {
  const char* operation;  // as be_probe takes it, on the fixture's path
  const char* path;
  const char* name;
  const char* syscall;               // the host call failed; "": none
  const char* error;                 // with this errno
  int nth;                           // its nth call once the probe's call has begun
  bool fromThenOn;                   // and every later one
  const char* ours;                  // what our layer's call gives; null: not ours
  const char* kit;                   // what the kit's gives; null: as ours
  const char* kitSyscall = nullptr;  // the kit's host call where it makes another
};

// The most links Haiku's host kit follows, one after another (B_MAX_SYMLINKS
// in Haiku's StorageDefs.h).
constexpr int kitLinkLimit = 16;

// Where the fixtures lie: a file system that holds large extended
// attributes when a test needs them.
bool onTmpfs = false;

// Links, one after another, ending at to: the first is named first.
void makeChain(const TempRoot& root, const std::string& first, int links, const std::string& to) {
  for (int n = links; n > 0; --n) {
    std::string name = n == links ? first : first + std::to_string(n);
    std::string target = n == 1 ? to : first.substr(first.rfind('/') + 1) + std::to_string(n - 1);
    if (symlink(target.c_str(), root.host(name).c_str()) != 0) throw std::runtime_error("symlink " + name);
  }
}

// A directory of three entries, an empty one, a file with an attribute,
// links to follow and, on tmpfs, attributes at and past the host kit's
// limits.
void makeFixture(const TempRoot& root) {
  for (const char* leaf : {"a", "b", "c"}) root.writeFile("/dir/"s + leaf, "");
  root.writeFile("/file", "hello");
  root.makeDirs("/empty");
  writeRawXattr(root.host("/file"), "user.haiku.nick", "RTSCAl"s + '\0');
  root.makeDirs("/links/sub");
  root.writeFile("/links/sub/plain", "");
  for (auto [name, target] : {std::pair<const char*, std::string>{"/links/relative", "../file"},
                              {"/links/absolute", root.host("/file")},
                              {"/links/sub/chained", "../relative"},
                              {"/links/dangling", "nowhere"},
                              {"/links/loop", "loop"},
                              {"/links/dir", "sub"},
                              {"/links/viadir", "dir/chained"},
                              {"/links/intodir", "dir/plain"}}) {
    if (symlink(target.c_str(), root.host(name).c_str()) != 0) throw std::runtime_error("symlink "s + name);
  }
  makeChain(root, "/links/most", kitLinkLimit, "../file");
  makeChain(root, "/links/toomany", kitLinkLimit + 1, "../file");
  if (!onTmpfs) return;
  root.writeFile("/big", "");
  writeRawXattr(root.host("/big"), "user.haiku.huge", "RTSC" + std::string(40961, 'h'));
  // 40 names of 255 bytes and their NULs: 10,240 bytes in all, then a
  // name more.
  for (const char* file : {"/names", "/toomany"}) {
    root.writeFile(file, "");
    for (int n = 0; n < 40; ++n)
      writeRawXattr(root.host(file), "user.haiku." + std::string(241, 'n') + std::to_string(100 + n), "RTSC");
  }
  writeRawXattr(root.host("/toomany"), "user.haiku.x", "RTSC");
}

// Runs the probe under strace for row, the injection given, in a fresh
// fixture; its log goes to a file of its own, never into what is judged.
ToolRun underStrace(const char* probe, const Row& row, const std::string& inject, std::string* log) {
  TempRoot root(false);
  makeFixture(root);
  const std::string logFile = root.host("/strace.log");
  std::vector<std::string> argv = {"strace", "-f", "-o", logFile};
  if (!inject.empty()) argv.insert(argv.end(), {"-e", "inject=" + inject});
  argv.insert(argv.end(), {probe, row.operation, root.host(row.path)});
  // An absolute NAME lies in the fixture, and "/" alone is its root.
  const std::string name = row.name;
  if (!name.empty()) argv.push_back(name == "/" ? root.dir() : name[0] == '/' ? root.host(name) : name);
  // LeakSanitizer cannot run under ptrace.
  const char* asan = std::getenv("ASAN_OPTIONS");
  ToolRun run = runProcess(argv, "", {"ASAN_OPTIONS="s + (asan ? asan : "") + ":detect_leaks=0"});
  *log = root.readFile("/strace.log");
  return run;
}

// How many calls of syscall the log shows before the probe's mark.
int callsBeforeTheMark(const std::string& log, const std::string& syscall) {
  const std::regex call("^[0-9]+ +" + syscall + "\\(");
  std::istringstream lines(log);
  int calls = 0;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, std::regex("^[0-9]+ +getppid\\("))) return calls;
    if (std::regex_search(line, call)) ++calls;
  }
  ADD_FAILURE() << "the probe never marked its call:\n" << log;
  return 0;
}

// What the probe prints when syscall, the row's host call, fails under its
// call.
std::string answerOf(const char* probe, const Row& row, const char* syscall) {
  std::string log;
  ToolRun clean = underStrace(probe, row, "", &log);
  if (clean.status != 0) {
    ADD_FAILURE() << "strace and the probe must run (is strace installed?): " << clean.err;
    return "";
  }
  if (!*syscall) return clean.out.substr(0, clean.out.find('\n'));
  int nth = callsBeforeTheMark(log, syscall) + row.nth;
  std::string inject = syscall + ":error="s + row.error + ":when=" + std::to_string(nth) + (row.fromThenOn ? "+" : "");
  ToolRun faulted = underStrace(probe, row, inject, &log);
  EXPECT_NE(std::string::npos, log.find("(INJECTED)")) << inject << ": nothing was failed";
  EXPECT_EQ("", faulted.err);
  EXPECT_EQ(0, faulted.status);
  return faulted.out.substr(0, faulted.out.find('\n'));
}

void checkRows(const std::vector<Row>& rows) {
#ifdef ROSTERHOP_KIT_PROBE
  const char* kitProbe = ROSTERHOP_KIT_PROBE;
#else
  const char* kitProbe = nullptr;
#endif
  for (const Row& row : rows) {
    SCOPED_TRACE(row.operation + " "s + row.path + " " + row.name + ", " + row.syscall + " " + row.error + " #" +
                 std::to_string(row.nth) + (row.fromThenOn ? " on" : ""));
    if (row.ours) {
      EXPECT_EQ(row.ours, answerOf(ROSTERHOP_PROBE, row, row.syscall)) << "our layer";
    }
    if (kitProbe) {
      EXPECT_EQ(row.kit ? row.kit : row.ours, answerOf(kitProbe, row, row.kitSyscall ? row.kitSyscall : row.syscall))
          << "Haiku's kits";
    }
  }
}

// GetNextDirents tells a failed read; CountEntries and the host kit's Rewind
// give a count, or the end, in its place, and so does Haiku's GetNextEntry,
// which our layer therefore leaves out. A directory removed meanwhile
// (ENOENT) has simply ended, for both builds.
TEST(HostFailureTest, DirectoryReads) {
  NEEDS_STRACE();
  checkRows({
      {"dirents", "/dir", "", "getdents64", "EIO", 1, false, "0 entries, then Input/output error", nullptr},
      {"dirents", "/dir", "", "getdents64", "EIO", 1, true, "0 entries, then Input/output error", nullptr},
      {"dirents", "/dir", "", "getdents64", "EIO", 2, false, "3 entries, then Input/output error", nullptr},
      {"dirents", "/dir", "", "getdents64", "ENOENT", 1, false, "0 entries, then the end", nullptr},
      {"count", "/dir", "", "getdents64", "EIO", 1, false, nullptr, "count 0"},
      {"rewind", "/dir", "", "lseek", "EIO", 1, false, nullptr,
       "3 entries, then the end; rewind 0, then 0 entries, then the end"},
  });
}

// Every other call the program makes reports the failure of the host call
// under it, except IsFile, which takes it for "not a file".
TEST(HostFailureTest, AttributesFilesAndEntries) {
  NEEDS_STRACE();
  checkRows({
      {"readattr", "/file", "nick", "fgetxattr", "EIO", 1, false, "Input/output error", nullptr},
      {"readattr", "/file", "nick", "fgetxattr", "ENODATA", 1, false, "No such file or directory", nullptr},
      {"attrinfo", "/file", "nick", "fgetxattr", "EIO", 1, false, "Input/output error", nullptr},
      {"writeattr", "/file", "nick", "fsetxattr", "ENOSPC", 1, false, "No space left on device", nullptr},
      {"read", "/file", "", "read", "EIO", 1, false, "Input/output error", nullptr},
      {"write", "/file", "", "write", "ENOSPC", 1, false, "No space left on device", nullptr},
      {"sync", "/file", "", "fsync", "EIO", 1, false, "Input/output error", nullptr},
      {"open", "/file", "", "openat", "EACCES", 1, false, "Permission denied", nullptr},
      {"create", "/new", "", "openat", "EACCES", 1, false, "Permission denied", nullptr},
      {"isfile", "/file", "", "newfstatat", "EIO", 1, false, "false", nullptr},
      {"stat", "/file", "", "newfstatat", "EIO", 1, false, "Input/output error", nullptr},
      // Our layer names an entry in its directory, opened on its own.
      {"mkdir", "/new", "", "mkdirat", "EACCES", 1, false, "Permission denied", nullptr, "mkdir"},
      {"rename", "/file", "moved", "renameat", "EACCES", 1, false, "Permission denied", nullptr, "rename"},
      {"remove", "/file", "", "unlinkat", "EACCES", 1, false, "Permission denied", nullptr, "unlink"},
      // Haiku's BEntry::Remove removes a directory as one (rmdir), and so
      // does ours; the host kit's older copy only unlinks, which Linux
      // refuses for any directory.
      {"remove", "/empty", "", "", "", 0, false, "0", "Is a directory"},
      {"remove", "/dir", "", "", "", 0, false, "Directory not empty", "Is a directory"},
      // An entry within no directory is refused.
      {"entryin", "/file", "", "", "", 0, false, "Invalid argument", nullptr},
  });
}

// Attributes at the host kit's limits, and the names of a node's
// attributes, on a file system that holds them all; a volume without
// attributes fails the listing.
TEST(HostFailureTest, AttributeLimitsAndNames) {
  NEEDS_STRACE();
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string saved = tmpdir ? tmpdir : "";
  setenv("TMPDIR", "/dev/shm", 1);
  onTmpfs = true;
  bool holdsLarge = true;
  try {
    TempRoot probe(false);
    probe.writeFile("/f", "");
    writeRawXattr(probe.host("/f"), "user.haiku.huge", std::string(40965, 'h'));
  } catch (const std::exception&) {
    holdsLarge = false;
  }
  if (holdsLarge) {
    checkRows({
        {"attrsizes", "/file", "40960", "", "", 0, false,
         "write 40960, read 40960 same, info 40960, past the end Invalid argument", nullptr},
        {"attrsizes", "/file", "40961", "", "", 0, false,
         "write Invalid argument, read Invalid argument other, info No such file or directory, "
         "past the end Invalid argument",
         nullptr},
        {"readattr", "/big", "huge", "", "", 0, false, "Numerical result out of range", nullptr},
        {"attrinfo", "/big", "huge", "", "", 0, false, "Numerical result out of range", nullptr},
        {"attrnames", "/file", "", "", "", 0, false, "nick,then No such file or directory", nullptr},
        {"attrnames", "/names", "", "", "", 0, false, "40 names,then No such file or directory", nullptr},
        {"attrnames", "/toomany", "", "", "", 0, false, "then Numerical result out of range", nullptr},
        {"attrnames", "/file", "", "flistxattr", "EOPNOTSUPP", 1, false, "then Operation not supported", nullptr},
        {"attrnames", "/file", "", "flistxattr", "EIO", 1, false, "then Input/output error", nullptr},
    });
  }
  onTmpfs = false;
  if (tmpdir)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
  if (!holdsLarge) GTEST_SKIP() << "/dev/shm holds no large extended attributes";
}

// An entry set with its links followed names what the last one leads to,
// as the kernel follows them. Haiku's host kit follows up to kitLinkLimit (16)
// of them itself, and keeps the name of a linked directory on the way; ours
// follows them one name at a time as the kernel does for an open (up to 40),
// so that an entry leads where a file opened by the same path is, and names
// the directory a link on the way leads to.
TEST(HostFailureTest, EntriesFollowLinks) {
  NEEDS_STRACE();
  checkRows({
      {"follow", "/links/relative", "/", "", "", 0, false, "/file", nullptr},
      {"follow", "/links/absolute", "/", "", "", 0, false, "/file", nullptr},
      {"follow", "/links/sub/chained", "/", "", "", 0, false, "/file", nullptr},
      {"follow", "/links/most", "/", "", "", 0, false, "/file", nullptr},
      {"follow", "/links/toomany", "/", "", "", 0, false, "/file", "Too many levels of symbolic links"},
      {"follow", "/links/loop", "/", "", "", 0, false, "Too many levels of symbolic links", nullptr},
      {"follow", "/links/dangling", "/", "", "", 0, false, "No such file or directory", nullptr},
      {"follow", "/links/none", "/", "", "", 0, false, "/links/none (nothing there)", nullptr},
      {"follow", "/links/dir", "/", "", "", 0, false, "/links/sub", nullptr},
      {"follow", "/links/dir/chained", "/", "", "", 0, false, "/file", nullptr},
      {"follow", "/links/viadir", "/", "", "", 0, false, "/file", nullptr},
      {"follow", "/links/intodir", "/", "", "", 0, false, "/links/sub/plain", "/links/dir/plain"},
      // Ours reads each link in its directory; the host kit reads it by path.
      {"follow", "/links/relative", "/", "readlinkat", "EIO", 1, false, "Input/output error", nullptr, "readlink"},
  });
}

}  // namespace
