// Random roots through our build and the kit's build, each on its own copy:
// the exit status, both outputs and the whole tree afterwards (data, links,
// permission bits and every extended attribute) must be the same.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/needs.h"
#include "support/paths.h"
#include "support/run_tool.h"
#include "support/temp_root.h"

namespace {

using namespace std::string_literals;

// One entry a case makes below the root, parents before their children.
struct Node {
  std::string path;  // BeOS path
  char kind;         // 'f' file, 'd' directory, 'l' link
  std::string data;  // a file's bytes, or a link's target
  mode_t mode;
  std::map<std::string, std::string> xattrs;  // full names, raw values
};

struct Case {
  std::vector<std::string> args;
  std::vector<Node> nodes;
};

class Maker {
 public:
  explicit Maker(uint32_t seed) : random_(seed) {}

  Case make() {
    Case c;
    bool fromGim = chance(2);
    bool toGim = chance(2);
    int fuin = pick(3) + 1;
    int tuin = chance(4) ? fuin : pick(3) + 1;
    c.args = {std::to_string(fuin), fromGim ? "gim" : "icbm", "to", std::to_string(tuin), toGim ? "gim" : "icbm"};
    dirs(c, "/boot/home/config/settings");
    if (fromGim || toGim || chance(3)) dirs(c, gimDir());
    if (fromGim)
      gimSource(c, fuin);
    else
      icbmSource(c, fuin);
    if (toGim && !(fromGim && fuin == tuin) && chance(2)) {
      if (chance(8))
        c.nodes.push_back({gimList(tuin), 'd', "", 0755, {}});
      else
        file(c, gimList(tuin), listText());
    }
    if (!toGim && !(!fromGim && fuin == tuin) && chance(2)) icbmTarget(c, tuin);
    return c;
  }

 private:
  bool chance(int oneIn) { return pick(oneIn) == 0; }
  // UINs from a small pool, so that the lists of a case share contacts.
  std::string uin() { return chance(8) ? std::to_string(pick(200000) - 100) : std::to_string(pick(24) - 4); }
  int pick(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }
  char byteOf(const std::string& set) { return set[static_cast<size_t>(pick(static_cast<int>(set.size())))]; }

  static bool listed(const Case& c, const std::string& path) {
    for (const Node& n : c.nodes)
      if (n.path == path) return true;
    return false;
  }
  void dirs(Case& c, const std::string& path) {
    for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
      std::string prefix = path.substr(0, at);
      if (!listed(c, prefix)) c.nodes.push_back({prefix, 'd', "", 0755, {}});
      if (at == std::string::npos) break;
    }
  }
  void file(Case& c, const std::string& path, const std::string& data) {
    c.nodes.push_back({path, 'f', data, static_cast<mode_t>(chance(4) ? 0600 : 0644), {}});
  }

  // Text of the UIN field and the nickname, with the bytes the line rules
  // treat specially and some they do not.
  std::string odd(int most) {
    static const std::string bytes =
        "0123456789oO- +\t\r\x01\x7f\x80\xe5\xff"
        "ab%/"s +
        '\0';
    std::string text;
    for (int n = pick(most + 1); n > 0; --n) text += byteOf(bytes);
    return text;
  }
  std::string listText() {
    // Now and then a list whose lines cross the chunks the reader reads, or
    // one long enough for the ICBM writer's warning.
    int lines = pick(8);
    int nickname = 12;
    if (chance(12)) {
      lines = 40;
      nickname = 4000;
    } else if (chance(12)) {
      lines = 150;
    }
    std::string text;
    for (; lines > 0; --lines) {
      if (chance(6)) text += "\n";
      std::string field = chance(3) ? odd(6) : (chance(2) ? "o" : "O") + uin();
      text += field + (chance(5) ? "" : "\t") + odd(nickname) + "\n";
    }
    if (!text.empty() && chance(4)) text.pop_back();  // a last line without its line feed
    return text;
  }
  void gimSource(Case& c, int fuin) {
    if (chance(10)) return;
    if (chance(10)) {
      c.nodes.push_back({gimList(fuin), 'd', "", 0755, {}});
      return;
    }
    file(c, gimList(fuin), listText());
  }

  // A name a contacts directory may hold: mostly a number, sometimes odd
  // bytes, sometimes as long as a name can be.
  std::string entryName() {
    static const std::string bytes = "0123456789-+ .ab%\t\x01\x80\xe5\xff";
    std::string name;
    if (chance(2))
      name = uin();
    else
      for (int n = pick(10) + 1; n > 0; --n) name += byteOf(bytes);
    if (chance(12)) name.resize(chance(2) ? 254 : 255, '7');
    if (name == "." || name == "..") name += "x";
    return name;
  }
  std::string typeCode() {
    static const char* codes[] = {"RTSC", "LOOB", "GNOL", "TWAR", "SMIM", "\x01\x02\x03\x04"};
    return codes[pick(6)];
  }
  std::map<std::string, std::string> attributes() {
    static const char* names[] = {"user.haiku.META:nickname",   "user.haiku.BECQ:onlinealert", "user.haiku.BEOS:TYPE",
                                  "user.haiku.BECQ:authorised", "user.haiku.a%%b%\\c",         "user.other"};
    std::map<std::string, std::string> attrs;
    bool longOne = false;  // ext4 holds about 4 KB of them in all
    for (int n = pick(5); n > 0; --n) {
      int length = pick(20);
      if (!longOne && chance(6)) {
        length = chance(2) ? 300 : 2000;
        longOne = true;
      }
      attrs[names[pick(6)]] = typeCode() + odd(length);
    }
    return attrs;
  }
  void icbmSource(Case& c, int fuin) {
    if (chance(10)) return;
    std::string dir = contactsDir(fuin);
    dirs(c, dir);
    std::vector<std::string> taken;
    for (int entries = pick(7); entries > 0; --entries) {
      std::string name = entryName();
      std::string path = dir + "/" + name;
      if (listed(c, path)) continue;
      switch (pick(6)) {
        case 0:
          c.nodes.push_back({path, 'd', "", 0755, attributes()});
          break;
        case 1:
          // Dangling, or to a sibling, or to the directory above.
          c.nodes.push_back({path, 'l', chance(2) ? "nowhere" : (taken.empty() ? ".." : taken.front()), 0777, {}});
          break;
        default:
          c.nodes.push_back({path, 'f', chance(3) ? odd(8) : "", 0644, attributes()});
      }
      taken.push_back(name);
    }
  }
  // An earlier list of the target: person files the writer updates, others
  // it keeps, and names it must not write through.
  void icbmTarget(Case& c, int tuin) {
    std::string dir = contactsDir(tuin);
    dirs(c, dir);
    for (int entries = pick(4); entries > 0; --entries) {
      std::string path = dir + "/" + uin();
      if (listed(c, path)) continue;
      if (chance(5))
        c.nodes.push_back({path, 'l', "nowhere", 0777, {}});
      else if (chance(5))
        c.nodes.push_back({path, 'd', "", 0755, {}});
      else
        c.nodes.push_back({path, 'f', odd(4), 0644, attributes()});
    }
  }

  std::mt19937 random_;
};

void makeEntries(const Case& c, const TempRoot& root) {
  for (const Node& n : c.nodes) {
    std::string host = root.host(n.path);
    if (n.kind == 'd') {
      ASSERT_EQ(0, mkdir(host.c_str(), 0755)) << n.path;
    } else if (n.kind == 'f') {
      root.writeFile(n.path, n.data);
    } else {
      ASSERT_EQ(0, symlink(n.data.c_str(), host.c_str())) << n.path;
    }
    for (const auto& [name, value] : n.xattrs) writeRawXattr(host, name, value);
  }
  // Bits last, so that a directory's bits never stop its children being made.
  for (auto n = c.nodes.rbegin(); n != c.nodes.rend(); ++n)
    if (n->kind != 'l') chmod(root.host(n->path).c_str(), n->mode);
}

// Every entry below a host directory by its path there: its kind, bits,
// data or link target, and every extended attribute.
void describeTree(const std::string& hostDir, const std::string& below, std::map<std::string, std::string>& tree) {
  DIR* dir = opendir(hostDir.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir))
    if (entry->d_name != "."s && entry->d_name != ".."s) names.push_back(entry->d_name);
  closedir(dir);
  for (const std::string& name : names) {
    std::string host = hostDir + "/" + name;
    struct stat st;
    if (lstat(host.c_str(), &st) != 0) continue;
    std::ostringstream state;
    state << std::oct << (st.st_mode & 07777) << " ";
    if (S_ISLNK(st.st_mode)) {
      char target[4096];
      ssize_t n = readlink(host.c_str(), target, sizeof target);
      state << "link to " << std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
    } else if (S_ISDIR(st.st_mode)) {
      state << "directory";
    } else {
      std::ifstream in(host, std::ios::binary);
      state << "file " << std::string(std::istreambuf_iterator<char>(in), {});
    }
    char list[65536];
    ssize_t size = llistxattr(host.c_str(), list, sizeof list);
    std::map<std::string, std::string> xattrs;
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(list + at)) + 1)
      readRawXattr(host, list + at, &xattrs[list + at]);
    for (const auto& [xname, value] : xattrs) state << "\n  " << xname << "=" << value;
    tree[below + "/" + name] = state.str();
    if (S_ISDIR(st.st_mode)) describeTree(host, below + "/" + name, tree);
  }
}

// A run as the two builds are compared: host paths in messages name the
// root as ROOT.
std::string withRootNamed(std::string text, const std::string& root) {
  for (size_t at; (at = text.find(root)) != std::string::npos;) text.replace(at, root.size(), "ROOT");
  return text;
}

std::string shown(const Case& c) {
  std::ostringstream text;
  for (const std::string& a : c.args) text << a << " ";
  for (const Node& n : c.nodes) {
    text << "\n  " << n.kind << " " << testing::PrintToString(n.path);
    if (!n.data.empty()) text << " " << testing::PrintToString(n.data);
    for (const auto& [name, value] : n.xattrs) text << " " << name << "=" << testing::PrintToString(value);
  }
  return text.str();
}

TEST(DifferentialTest, RandomRootsGiveTheSameOnBothBuilds) {
  NEEDS_KIT_RUNS();
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::seconds(3);
  // The host kit creates files under a umask of its own, 022, as well as the
  // process's: the two builds are compared under that one.
  const mode_t mask = umask(022);
  Maker maker(20261223);
  int cases = 0;
  int differing = 0;
  for (; cases < 2000 && Clock::now() < end && differing < 5; ++cases) {
    Case c = maker.make();
    TempRoot ours(false);
    TempRoot kits(false);
    makeEntries(c, ours);
    makeEntries(c, kits);
    ToolRun a = runTool(c.args, ours.dir(), {}, ToolBuild(ROSTERHOP_BINARY, false));
    ToolRun b = runTool(c.args, kits.dir(), {}, ToolBuild::kit(ROSTERHOP_KIT_PROGRAM));
    std::map<std::string, std::string> treeA, treeB;
    describeTree(ours.dir(), "", treeA);
    describeTree(kits.dir(), "", treeB);
    bool same = a.status == b.status && a.out == b.out &&
                withRootNamed(a.err, ours.dir()) == withRootNamed(b.err, kits.dir()) && treeA == treeB;
    if (same) continue;
    ++differing;
    ADD_FAILURE() << "case " << cases << ": " << shown(c);
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(withRootNamed(a.err, ours.dir()), withRootNamed(b.err, kits.dir()));
    EXPECT_EQ(treeA, treeB);
  }
  umask(mask);
  std::printf("%d random cases compared\n", cases);
}

}  // namespace
