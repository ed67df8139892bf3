#include "support/forms.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

bool operator==(const Contact& a, const Contact& b) {
  return a.uin == b.uin && a.name == b.name && a.notify == b.notify;
}

std::string gimListText(const std::vector<Contact>& contacts) {
  std::string text;
  for (const Contact& c : contacts) text += (c.notify ? "o" : "O") + std::to_string(c.uin) + "\t" + c.name + "\n";
  return text;
}

std::string numberedList(int count) {
  std::vector<Contact> contacts;
  for (int uin = 1000; uin < 1000 + count; ++uin)
    contacts.push_back({uin, "Contact number " + std::to_string(uin), uin % 2 == 0});
  return gimListText(contacts);
}

bool parseGimList(const std::string& text, std::vector<Contact>* contacts) {
  contacts->clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) return false;
    std::string line = text.substr(start, end - start);
    start = end + 1;
    size_t tab = line.find('\t');
    if (tab == std::string::npos || tab < 2 || (line[0] != 'o' && line[0] != 'O')) return false;
    std::string digits = line.substr(1, tab - 1);
    char* rest = nullptr;
    long uin = std::strtol(digits.c_str(), &rest, 10);
    if (*rest || std::to_string(uin) != digits) return false;
    contacts->push_back({static_cast<int32_t>(uin), line.substr(tab + 1), line[0] == 'o'});
  }
  return true;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::multiset<std::string> lineSetOf(const std::string& listBytes) {
  std::vector<std::string> lines = linesOf(listBytes);
  return {lines.begin(), lines.end()};
}

// The extended attributes of a host path whose names begin with prefix.
static Attrs xattrsOf(const std::string& hostPath, const std::string& prefix) {
  Attrs attrs;
  ssize_t size = llistxattr(hostPath.c_str(), nullptr, 0);
  if (size <= 0) return attrs;
  std::vector<char> names(static_cast<size_t>(size));
  size = llistxattr(hostPath.c_str(), names.data(), names.size());
  for (ssize_t at = 0; at < size;) {
    std::string name(names.data() + at);
    at += static_cast<ssize_t>(name.size()) + 1;
    if (name.rfind(prefix, 0) != 0) continue;
    if (!readRawXattr(hostPath, name, &attrs[name])) ADD_FAILURE() << "cannot read " << name << " of " << hostPath;
  }
  return attrs;
}

Attrs rawAttrs(const std::string& hostPath) { return xattrsOf(hostPath, "user.haiku."); }

std::string typed(uint32_t type, const std::string& data) {
  return std::string(reinterpret_cast<const char*>(&type), sizeof type) + data;
}

std::string typedString(const std::string& data) { return typed(0x43535452, data); }
std::string typedBool(const std::string& data) { return typed(0x424F4F4C, data); }

Attrs writtenAttrs(const std::string& nickname, bool alert) {
  using namespace std::string_literals;
  return {
      {"user.haiku.BEOS:TYPE", typedString("application/x-person\0"s)},
      {"user.haiku.META:nickname", typedString(nickname + '\0')},
      {"user.haiku.BECQ:onlinealert", typedBool(alert ? "1\0"s : "0\0"s)},
      {"user.haiku.BECQ:authorised", typedString("1\0"s)},
  };
}

void layPerson(const TempRoot& root, const std::string& beosPath, const Attrs& attrs, const std::string& data) {
  root.writeFile(beosPath, data);
  for (const auto& [name, value] : attrs) writeRawXattr(root.host(beosPath), name, value);
}

mode_t permissionsOf(const std::string& hostPath) {
  struct stat info {};
  EXPECT_EQ(0, stat(hostPath.c_str(), &info)) << hostPath;
  return info.st_mode & 07777;
}

// The names in a host directory; false when it cannot be listed.
static bool listNames(const std::string& hostDir, std::set<std::string>* names) {
  DIR* dir = opendir(hostDir.c_str());
  if (!dir) return false;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names->insert(name);
  }
  closedir(dir);
  return true;
}

std::set<std::string> entriesOf(const std::string& hostDir) {
  std::set<std::string> names;
  if (!listNames(hostDir, &names)) ADD_FAILURE() << "cannot list " << hostDir;
  return names;
}

std::map<std::string, EntryState> snapshotDir(const std::string& hostDir) {
  std::set<std::string> names;
  listNames(hostDir, &names);
  std::map<std::string, EntryState> entries;
  for (const std::string& name : names) {
    std::string path = hostDir + "/" + name;
    EntryState& state = entries[name];
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    state.data = bytes.str();
    state.xattrs = xattrsOf(path, "");
  }
  return entries;
}
