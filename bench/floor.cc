// The least work a target form needs, as its own process: the yardstick the
// tool is measured against.
//
//   rosterhop_floor LIST gim  TARGET-FILE      LIST rewritten as TARGET-FILE
//   rosterhop_floor LIST icbm CONTACTS-DIR     LIST written as person files
//
// LIST is a Gim-ICQ list file, taken in with one read. A Gim-ICQ target gets
// one write per line into a new file, one sync and one rename over the old
// one; an ICBM target gets, per person file, one create-or-empty, four
// attribute writes and one close. Nothing else: no output, no checks beyond
// the calls' own results.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "forms.h"

namespace {

int writeGim(const std::string& list, const std::string& target) {
  std::string fresh = target + ".new";
  int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return 1;
  for (size_t start = 0; start < list.size();) {
    size_t end = list.find('\n', start);
    end = end == std::string::npos ? list.size() : end + 1;
    if (write(fd, list.data() + start, end - start) != static_cast<ssize_t>(end - start)) return 1;
    start = end;
  }
  if (fsync(fd) != 0 || close(fd) != 0) return 1;
  return rename(fresh.c_str(), target.c_str()) == 0 ? 0 : 1;
}

int writeIcbm(const std::string& list, const std::string& contactsDir) {
  // The settings directory and the contacts directory, as the tool makes them.
  mkdir(contactsDir.substr(0, contactsDir.rfind('/')).c_str(), 0777);
  mkdir(contactsDir.c_str(), 0777);
  int dirFd = open(contactsDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 1;
  char uin[16];
  for (size_t start = 0; start < list.size();) {
    // A generated line: flag character, UIN, tab, nickname, line feed.
    size_t tab = list.find('\t', start);
    size_t end = list.find('\n', tab);
    size_t digits = tab - start - 1;
    if (tab == std::string::npos || end == std::string::npos || digits >= sizeof uin) return 1;
    std::memcpy(uin, list.data() + start + 1, digits);
    uin[digits] = '\0';
    if (!bench::writePersonFile(dirFd, uin, list.data() + tab + 1, end - tab - 1,
                                list[start] == 'o'))
      return 1;
    start = end + 1;
  }
  return close(dirFd) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s LIST gim|icbm TARGET\n", argv[0]);
    return 2;
  }
  try {
    std::string list = bench::readWhole(argv[1]);
    if (std::strcmp(argv[2], "gim") == 0) return writeGim(list, argv[3]);
    if (std::strcmp(argv[2], "icbm") == 0) return writeIcbm(list, argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
  return 2;
}
