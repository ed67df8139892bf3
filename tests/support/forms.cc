/*
 * Produces contact lists and lays them out as either list text or person files with typed
 * attributes, then reads results back into comparable values. Generated contacts are
 * deterministic, so expected and actual data can be built separately. The text side goes through
 * gimLine for writing and a strict parser for reading. The attribute side builds raw values from a
 * type code and data, and stores them through makePerson. Snapshots gather data and extended
 * attributes by entry name, so two states of a directory compare with ==.
 */
#include "support/forms.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdlib>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "support/files.h"
#include "support/gim_rules.h"

// notify is compared as a number, so 1 and 2 differ here although both mean that the alert is on.
bool operator==(const Contact& a, const Contact& b) {
  return a.uin == b.uin && a.name == b.name && a.notify == b.notify;
}

bool operator<(const Contact& a, const Contact& b) {
  return std::tie(a.uin, a.name, a.notify) < std::tie(b.uin, b.name, b.notify);
}

std::string gimListText(const std::vector<Contact>& contacts) {
  std::string text;
  for (const Contact& c : contacts) text += gimLine(c);
  return text;
}

std::vector<Contact> numberedContacts(int count, int32_t firstUin, const std::string& prefix) {
  std::vector<Contact> contacts;
  // numberedContacts(3) gives 1000 with the alert on, 1001 off and 1002 on; parity is counted from
  // firstUin, not taken from the UIN itself.
  for (int32_t uin = firstUin; uin < firstUin + count; ++uin)
    contacts.push_back({uin, prefix + std::to_string(uin), (uin - firstUin) % 2 == 0});
  return contacts;
}

std::string numberedList(int count) { return gimListText(numberedContacts(count)); }

namespace {

// splitmix64: a fixed, portable sequence, so every run builds the same list.
struct Random {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // n must not be 0. The result lies between 0 and n - 1.
  size_t below(size_t n) { return static_cast<size_t>(next() % n); }
};

const char* const givenNames[] = {"Alice",  "Bob",    "Carol",  "Dave",    "Eve",    "Mallory",  "Trent",
                                  "Peggy",  "Victor", "Walter", "Zoë",     "Jürgen", "Søren",    "Françoise",
                                  "José",   "Ægir",   "Łukasz", "Ярослав", "Анна",   "Δημήτρης", "李雷",
                                  "韩梅梅", "さくら", "민준",   "Ömer",    "Nguyễn", "Þóra",     "Chloé"};
// The repeated empty entries are deliberate weight: 3 draws in 13 leave the given name bare.
const char* const decorations[] = {"",        "",   "",          " (work)", "_be", " ☺", "2000",
                                   " — home", "!!", " von Köln", "-san",    "xX",  " 🐧"};

}  // namespace

std::vector<Contact> mixedContacts(size_t n) {
  // n is part of the seed, so a longer list is not a shorter one with contacts added. Every draw
  // advances the state, so adding or reordering draws below changes all later contacts.
  Random random{0x526F737465724870ull + n};
  std::vector<Contact> contacts;
  contacts.reserve(n);
  int64_t uin = 10000;
  for (size_t i = 0; i < n; ++i) {
    uin += 1 + static_cast<int64_t>(random.below(2000));  // distinct, 5 to 9 digits
    std::string nickname = givenNames[random.below(std::size(givenNames))];
    nickname += decorations[random.below(std::size(decorations))];
    if (random.below(4) == 0) nickname += " " + std::to_string(random.below(100));
    contacts.push_back({static_cast<int32_t>(uin), nickname, random.below(2) == 0});
  }
  return contacts;
}

// On false, contacts still holds the lines parsed before the bad one. Empty text is a valid list
// of no contacts.
bool parseGimList(const std::string& text, std::vector<Contact>* contacts) {
  contacts->clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) return false;
    std::string line = text.substr(start, end - start);
    start = end + 1;
    size_t tab = line.find('\t');
    // The tab must be at index 2 or later, which leaves room for the flag letter and at least one
    // digit.
    if (tab == std::string::npos || tab < 2 || (line[0] != 'o' && line[0] != 'O')) return false;
    std::string digits = line.substr(1, tab - 1);
    char* rest = nullptr;
    long uin = std::strtol(digits.c_str(), &rest, 10);
    // Converting back and comparing accepts only the plain spelling of a number: "007" gives 7 and
    // then "7", which differs, and "+5" fails the same way.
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
  // A multiset keeps repeats, so a line written twice does not compare equal to the same line
  // written once.
  return {lines.begin(), lines.end()};
}

std::string xattrOf(const std::string& name) {
  // Written out here rather than taken from the tool: "%" as "%%", "/" as "%\".
  std::string xattr = "user.haiku.";
  for (char c : name) {
    if (c == '%')
      xattr += "%%";
    else if (c == '/')
      xattr += "%\\";
    else
      xattr += c;
  }
  return xattr;
}

// The extended attributes of a host path whose names begin with prefix.
static Attrs xattrsOf(const std::string& hostPath, const std::string& prefix) {
  Attrs attrs;
  ssize_t size = llistxattr(hostPath.c_str(), nullptr, 0);
  // A path without attributes and one whose attributes cannot be listed both give an empty map.
  if (size <= 0) return attrs;
  std::vector<char> names(static_cast<size_t>(size));
  size = llistxattr(hostPath.c_str(), names.data(), names.size());
  for (ssize_t at = 0; at < size;) {
    // The kernel returns the names back to back, each ended by a NUL. The constructor stops at
    // that NUL and the step below skips past it.
    std::string name(names.data() + at);
    at += static_cast<ssize_t>(name.size()) + 1;
    // Matches only at the start of the name; an empty prefix lets every attribute through.
    if (name.rfind(prefix, 0) != 0) continue;
    if (!readRawXattr(hostPath, name, &attrs[name]))
      throw std::runtime_error("cannot read " + name + " of " + hostPath);
  }
  return attrs;
}

Attrs rawAttrs(const std::string& hostPath) { return xattrsOf(hostPath, xattrOf("")); }

std::string typed(uint32_t type, const std::string& data) {
  return std::string(reinterpret_cast<const char*>(&type), sizeof type) + data;
}

std::string typedString(const std::string& data) { return typed(0x43535452, data); }
std::string typedBool(const std::string& data) { return typed(0x424F4F4C, data); }
std::string typedMimeString(const std::string& data) { return typed(0x4D494D53, data); }

std::vector<std::pair<std::string, std::string>> writtenAttrList(const std::string& nickname, bool alert) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL inside the data: "1\0"s is two bytes, while a plain literal
  // converted to std::string would stop after the "1". With the type code in front, that value is
  // six bytes long.
  return {
      {xattrOf("BEOS:TYPE"), typedMimeString("application/x-person\0"s)},
      {xattrOf("META:nickname"), typedString(nickname + '\0')},
      {xattrOf("BECQ:onlinealert"), typedBool(alert ? "1\0"s : "0\0"s)},
      {xattrOf("BECQ:authorised"), typedString("1\0"s)},
  };
}

Attrs writtenAttrs(const std::string& nickname, bool alert) {
  std::vector<std::pair<std::string, std::string>> list = writtenAttrList(nickname, alert);
  // The map sorts by name, so the writing order survives only in writtenAttrList.
  return Attrs(list.begin(), list.end());
}

void writeSourceList(const TempRoot& root, bool fromGim, const std::vector<Contact>& contacts,
                     std::string (*nameOf)(size_t index, const Contact& contact)) {
  root.makeDirs(gimDir());
  if (fromGim) {
    root.writeFile(gimList(1), gimListText(contacts));
    return;
  }
  for (size_t i = 0; i < contacts.size(); ++i) {
    // Names must differ within a list for each contact to get its own file; with nameOf null, this
    // means distinct UINs.
    std::string name = nameOf ? nameOf(i, contacts[i]) : std::to_string(contacts[i].uin);
    makePerson(root, contactsDir(1) + "/" + name, writtenAttrs(contacts[i].name, contacts[i].notify != 0));
  }
}

void makePerson(const TempRoot& root, const std::string& beosPath, const Attrs& attrs, const std::string& data) {
  // The file has to exist first, since an attribute can only be set on an existing path.
  root.writeFile(beosPath, data);
  for (const auto& [name, value] : attrs) writeRawXattr(root.host(beosPath), name, value);
}

std::map<std::string, EntryState> snapshotDir(const std::string& hostDir) {
  std::map<std::string, EntryState> entries;
  if (!existsAt(hostDir)) return entries;
  for (const std::string& name : entriesOf(hostDir)) {
    std::string path = hostDir + "/" + name;
    // Made before the entry is examined, so directories and dangling links appear in the snapshot
    // too, with empty data.
    EntryState& state = entries[name];
    struct stat st;
    // stat follows a link, so a link to a regular file shows its target's data, while the
    // attributes below are those of the link itself.
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) state.data = readWhole(path);
    state.xattrs = xattrsOf(path, "");
  }
  return entries;
}
