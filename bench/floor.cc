// The least work a conversion needs, as its own process: the yardstick the
// tool is measured against.
//
//   rosterhop_floor gim LIST       gim  TARGET-FILE
//   rosterhop_floor gim LIST       icbm CONTACTS-DIR
//   rosterhop_floor icbm CONTACTS-DIR gim  TARGET-FILE
//   rosterhop_floor icbm CONTACTS-DIR icbm CONTACTS-DIR
//
// A Gim-ICQ source is taken in whole, 64 KiB a read, as the tool reads it; a
// contacts directory with one listing and, per person file, one open, one
// shared lock, two attribute reads (nickname and alert) and one close. A
// Gim-ICQ target gets one stat of the old list and one listing of its
// attributes, where it is there, then the whole new list in one write into a
// new file, one sync of that file and one rename over the old one. An ICBM
// target gets its settings and contacts directories made where they are
// missing and opened, then, per person file that is there, one open, one
// stat to check that it is a plain file with no other name, one lock, four
// reads of the old values, four attribute writes in the tool's order and one
// close, and per one that is not, the writes made under a hidden name beside
// the contacts directory and one move that replaces nothing, the least a
// file needs to appear whole or not at all. In a contacts directory that was
// there, a name is tried first. Either target's volume is then synced whole
// with one syncfs, as the tool makes its "Done" durable. Nothing else: no
// output, no other checks beyond the calls' own results.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "forms.h"

namespace {

// A Gim-ICQ list's text from a contacts directory, each person file's
// nickname up to its first NUL.
bool readContacts(const char* contactsDir, std::string& list) {
  DIR* dir = opendir(contactsDir);
  if (!dir) return false;
  static const std::string alertName = xattrOf("BECQ:onlinealert");
  static const std::string nicknameName = xattrOf("META:nickname");
  char value[256];
  for (dirent* entry; (entry = readdir(dir));) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    int fd = openat(dirfd(dir), entry->d_name, O_RDONLY | O_CLOEXEC);
    // Read under a shared lock, as the tool reads it, so that a run writing
    // the file is seen before or after.
    if (fd < 0 || flock(fd, LOCK_SH) != 0) return false;
    ssize_t alert = fgetxattr(fd, alertName.c_str(), value, sizeof value);
    list += alert > 4 && value[4] == '1' ? 'o' : 'O';
    list += entry->d_name;
    list += '\t';
    ssize_t nickname = fgetxattr(fd, nicknameName.c_str(), value, sizeof value);
    if (nickname > 4) list.append(value + 4, strnlen(value + 4, static_cast<size_t>(nickname) - 4));
    list += '\n';
    if (close(fd) != 0) return false;
  }
  return closedir(dir) == 0;
}

int writeGim(const std::string& list, const std::string& target) {
  // The old list's bits and attributes, which the new list carries: one stat
  // and one listing. The bench's lists have no attributes, and the bits the
  // create gives.
  struct stat old;
  if (stat(target.c_str(), &old) == 0 && listxattr(target.c_str(), nullptr, 0) < 0) return 1;
  std::string fresh = target + ".new";
  int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return 1;
  if (write(fd, list.data(), list.size()) != static_cast<ssize_t>(list.size())) return 1;
  if (fsync(fd) != 0 || rename(fresh.c_str(), target.c_str()) != 0) return 1;
  return syncfs(fd) == 0 && close(fd) == 0 ? 0 : 1;
}

// The old values of the four attributes the write will change, each read
// whole with its type, as the tool reads them to put them back should a
// write fail: into a buffer of the size most values fit, asking for the size
// of one that does not, up to the largest the tool takes. One that is not
// there is none.
bool readOldValues(int fd) {
  static const auto names = writtenAttrList("", false);
  static std::vector<char> value(256);
  for (const auto& name : names) {
    ssize_t got;
    while ((got = fgetxattr(fd, name.first.c_str(), value.data(), value.size())) < 0 && errno == ERANGE) {
      ssize_t size = fgetxattr(fd, name.first.c_str(), nullptr, 0);
      if (size < 0 || size > 4 + 40960) return false;
      value.resize(static_cast<size_t>(size));
    }
    if (got < 0 && errno != ENODATA) return false;
  }
  return true;
}

// One person file, as the tool writes it: one that is there in place and
// locked, one that is not made whole beside the contacts directory and moved
// in.
bool writePerson(int settingsFd, int dirFd, bool fresh, const char* uin, const char* nickname, size_t length,
                 bool alert) {
  if (!fresh) {
    // Checked to be a plain file with no other name, as the tool checks it,
    // then locked while its attributes are read and written, as the tool
    // locks it, so that two runs at once never mix a contact.
    int fd = openat(dirFd, uin, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd >= 0)
      return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && flock(fd, LOCK_EX) == 0 &&
             readOldValues(fd) && bench::writeAttrsAndClose(fd, nickname, length, alert);
    if (errno != ENOENT) return false;
  }
  static const char hidden[] = ".floor-new";
  int fd = openat(settingsFd, hidden, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  return fd >= 0 && bench::writeAttrsAndClose(fd, nickname, length, alert) &&
         renameat2(settingsFd, hidden, dirFd, uin, RENAME_NOREPLACE) == 0;
}

int writeIcbm(const std::string& list, const std::string& contactsDir) {
  // The settings directory and the contacts directory, as the tool makes them.
  const std::string settingsDir = contactsDir.substr(0, contactsDir.rfind('/'));
  mkdir(settingsDir.c_str(), 0777);
  bool fresh = mkdir(contactsDir.c_str(), 0777) == 0;
  int settingsFd = open(settingsDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int dirFd = open(contactsDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (settingsFd < 0 || dirFd < 0) return 1;
  char uin[16];
  for (size_t start = 0; start < list.size();) {
    // A generated line: flag character, UIN, tab, nickname, line feed.
    size_t tab = list.find('\t', start);
    size_t end = list.find('\n', tab);
    size_t digits = tab - start - 1;
    if (tab == std::string::npos || end == std::string::npos || digits >= sizeof uin) return 1;
    std::memcpy(uin, list.data() + start + 1, digits);
    uin[digits] = '\0';
    if (!writePerson(settingsFd, dirFd, fresh, uin, list.data() + tab + 1, end - tab - 1, list[start] == 'o')) return 1;
    start = end + 1;
  }
  return syncfs(dirFd) == 0 && close(dirFd) == 0 && close(settingsFd) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s gim|icbm SOURCE gim|icbm TARGET\n", argv[0]);
    return 2;
  }
  try {
    std::string list;
    if (std::strcmp(argv[1], "gim") == 0)
      list = bench::readWhole(argv[2]);
    else if (std::strcmp(argv[1], "icbm") != 0 || !readContacts(argv[2], list))
      return 1;
    if (std::strcmp(argv[3], "gim") == 0) return writeGim(list, argv[4]);
    if (std::strcmp(argv[3], "icbm") == 0) return writeIcbm(list, argv[4]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
  return 2;
}
