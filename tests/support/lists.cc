/*
 * Builds contact lists in both on-disk forms and reads results back as values that tests can
 * compare. gimListText and parseGimList are a pair: the second accepts just the form the first
 * writes. personXattrs gives the attributes that writePersonFile can lay on a file, and
 * snapshotDir reads a directory's entries into a map, so snapshots from before and after a run
 * compare with ==.
 */
#include "support/lists.h"

#include <dirent.h>
#include <sys/xattr.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

bool operator==(const Contact& a, const Contact& b) {
  return a.uin == b.uin && a.name == b.name && a.notify == b.notify;
}

// Built during static initialisation, so other files' static initialisers cannot rely on the path
// functions below.
static const std::string settings = "/boot/home/config/settings";

std::string gimListPath(int32_t uin) { return settings + "/GimICQ/user-" + std::to_string(uin); }

std::string icbmContactsPath(int32_t uin) {
  return settings + "/BeCQ-" + std::to_string(uin) + "/contacts";
}

std::string gimListText(const std::vector<Contact>& contacts) {
  std::string text;
  for (const Contact& c : contacts)
    text += (c.notify ? "o" : "O") + std::to_string(c.uin) + "\t" + c.name + "\n";
  return text;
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
    // The tab must stand at 2 or later, which leaves room for the flag and one digit: in
    // "o12\tAnn" it is at 3 and the digits are "12".
    if (tab == std::string::npos || tab < 2 || (line[0] != 'o' && line[0] != 'O')) return false;
    std::string digits = line.substr(1, tab - 1);
    char* rest = nullptr;
    long uin = std::strtol(digits.c_str(), &rest, 10);
    // strtol also takes leading blanks, a plus sign and leading zeros; turning the number back
    // into text refuses "007" and "+7", which the writer never makes.
    if (*rest || std::to_string(uin) != digits) return false;
    contacts->push_back({static_cast<int32_t>(uin), line.substr(tab + 1), line[0] == 'o'});
  }
  return true;
}

std::map<std::string, std::string> personXattrs(const Contact& contact) {
  const std::string nul(1, '\0');
  return {
      {"user.BEOS:TYPE", "CSTRapplication/x-person" + nul},
      {"user.META:nickname", "CSTR" + contact.name + nul},
      {"user.BECQ:onlinealert", std::string("BOOL") + (contact.notify ? "1" : "0") + nul},
      {"user.BECQ:authorised", "CSTR1" + nul},
  };
}

void writePersonFile(const TempRoot& root, int32_t user, const std::string& entry,
                     const std::map<std::string, std::string>& xattrs, const std::string& data) {
  std::string path = icbmContactsPath(user) + "/" + entry;
  // The file must exist before attributes can be set on it.
  root.writeFile(path, data);
  for (const auto& [name, value] : xattrs) writeRawXattr(root.host(path), name, value);
}

std::map<std::string, EntryState> snapshotDir(const std::string& hostDir) {
  std::map<std::string, EntryState> entries;
  DIR* dir = opendir(hostDir.c_str());
  if (!dir) return entries;
  while (dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    std::string path = hostDir + "/" + name;
    // The entry is made before anything is read, so a name whose data cannot be opened still
    // appears in the snapshot.
    EntryState& state = entries[name];
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    state.data = bytes.str();
    char names[4096];
    ssize_t size = llistxattr(path.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::string(names + at).size()) + 1)
      readRawXattr(path, names + at, &state.xattrs[names + at]);
  }
  closedir(dir);
  return entries;
}
