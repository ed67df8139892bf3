// A contacts directory built from arbitrary bytes: each record the reader
// makes comes from one entry, its name is the stored nickname up to its first
// NUL (empty when the attribute is missing, short or unreadable), and its
// alert is off exactly when the stored alert is missing or begins with 0 or
// "0". The table is then written as a Gim-ICQ list and read back, both held
// to the rules read plainly.
//
// The input is a run of entries, each:
//   kind byte (low two bits: 0 or 1 a file, 2 a directory, 3 a dangling link),
//   name length byte and the name's bytes ('/' and NUL become '_'),
//   attribute count byte (modulo 5), and per attribute:
//     selector byte (low two bits: META:nickname, BECQ:onlinealert,
//     BEOS:TYPE, BECQ:authorised; bit 2: a raw value of under four bytes,
//     too short for a type code), then for a typed value four type bytes,
//     then a length byte and that many value bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "contacts/contacts.h"
#include "fuzz_root.h"
#include "gim/gim.h"
#include "gim_compare.h"
#include "icbm/icbm.h"
#include "support/files.h"
#include "support/forms.h"
#include "support/gim_rules.h"
#include "support/paths.h"
#include "support/table.h"

namespace {

const char* const attributeNames[] = {"META:nickname", "BECQ:onlinealert", "BEOS:TYPE", "BECQ:authorised"};

struct Input {
  const uint8_t* at;
  const uint8_t* end;
  bool done() const { return at == end; }
  uint8_t byte() { return done() ? 0 : *at++; }
  std::string bytes(size_t n) {
    n = std::min<size_t>(n, end - at);
    std::string s(reinterpret_cast<const char*>(at), n);
    at += n;
    return s;
  }
};

// What the reader must make of one entry, from the raw values stored on it.
Contact expectedContact(const std::string& entry, const std::map<std::string, std::string>& stored) {
  Contact r{convertUin(entry.c_str()), "", 0};
  auto nickname = stored.find("META:nickname");
  if (nickname != stored.end() && nickname->second.size() >= 4) {
    std::string value = nickname->second.substr(4);
    r.name = value.substr(0, value.find('\0'));
  }
  auto alert = stored.find("BECQ:onlinealert");
  if (alert != stored.end() && alert->second.size() > 4) r.notify = alert->second[4] != 0 && alert->second[4] != '0';
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setUpFuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  removeTree(hostPath(settingsDir(1)));
  const std::string contacts = hostPath(contactsDir(1));
  makeDirs(contacts);

  Input in{data, data + size};
  std::set<std::string> names;
  std::vector<Contact> expected;
  while (!in.done() && names.size() < 64) {
    int kind = in.byte() & 3;
    std::string name = in.bytes(std::max<uint8_t>(in.byte(), 1));
    if (name.empty()) break;  // the input ended
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), '\0', '_');
    if (name == "." || name == "..") name[0] = '_';
    std::map<std::string, std::string> stored;
    for (int count = in.byte() % 5; count > 0; --count) {
      uint8_t selector = in.byte();
      std::string raw = (selector & 4) ? in.bytes(in.byte() % 4) : in.bytes(4);
      if (!(selector & 4)) raw += in.bytes(in.byte());
      stored[attributeNames[selector & 3]] = raw;
    }
    if (!names.insert(name).second) continue;

    std::string path = contacts + "/" + name;
    bool made;
    if (kind == 3) {
      made = symlink("nowhere", path.c_str()) == 0;
      stored.clear();
    } else if (kind == 2) {
      made = mkdir(path.c_str(), 0700) == 0;
    } else {
      int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
      made = fd >= 0 && close(fd) == 0;
    }
    if (!made) std::abort();
    for (auto it = stored.begin(); it != stored.end();) {
      // A value the file system refuses is simply not there.
      bool set = lsetxattr(path.c_str(), xattrOf(it->first).c_str(), it->second.data(), it->second.size(), 0) == 0;
      it = set ? std::next(it) : stored.erase(it);
    }
    expected.push_back(expectedContact(name, stored));
  }

  list.clear();
  expectDone("reading the input", getFromICBM(1));
  const std::vector<Contact> read = tableContacts();
  std::vector<Contact> got = read;
  std::sort(got.begin(), got.end());
  std::sort(expected.begin(), expected.end());
  if (got != expected) std::abort();

  // The only source of nicknames with tabs and line feeds: the Gim-ICQ
  // writer makes the lines the rules give, and its reader reads back what
  // the rules read there.
  expectDone("writing the list", writeToGim(2));
  std::string written = expectWrittenList(2, read);
  list.clear();
  expectDone("reading the written list", getFromGim(2));
  expectTable("reading the written list", readGimList(written));
  return 0;
}
