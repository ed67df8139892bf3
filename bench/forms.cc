#include "forms.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace bench {

namespace {

// splitmix64: a fixed, portable sequence, so every run measures the same list.
struct Random {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  size_t below(size_t n) { return static_cast<size_t>(next() % n); }
};

const char* const givenNames[] = {
    "Alice", "Bob", "Carol", "Dave", "Eve", "Mallory", "Trent", "Peggy", "Victor", "Walter",
    "Zoë", "Jürgen", "Søren", "Françoise", "José", "Ægir", "Łukasz", "Ярослав", "Анна",
    "Δημήτρης", "李雷", "韩梅梅", "さくら", "민준", "Ömer", "Nguyễn", "Þóra", "Chloé"};
const char* const decorations[] = {"", "", "", " (work)", "_be", " ☺", "2000", " — home",
                                   "!!", " von Köln", "-san", "xX", " 🐧"};

constexpr uint32_t stringType = 0x43535452;  // 'CSTR'
constexpr uint32_t boolType = 0x424F4F4C;    // 'BOOL'

// The type code's four bytes in the host's byte order, then the data.
std::string typed(uint32_t code, const char* bytes, size_t length) {
  std::string value(reinterpret_cast<const char*>(&code), sizeof code);
  value.append(bytes, length);
  return value;
}

}  // namespace

std::vector<Contact> makeContacts(size_t n) {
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

std::string gimText(const std::vector<Contact>& contacts) {
  std::string text;
  for (const Contact& c : contacts) {
    text += c.alert ? 'o' : 'O';
    text += std::to_string(c.uin);
    text += '\t';
    text += c.nickname;
    text += '\n';
  }
  return text;
}

bool writePersonFile(int dirFd, const char* uin, const char* nickname, size_t nicknameLength,
                     bool alert) {
  static const std::string type = typed(stringType, "application/x-person", 21);
  static const std::string on = typed(boolType, "1", 2);
  static const std::string off = typed(boolType, "0", 2);
  static const std::string authorised = typed(stringType, "1", 2);
  // Built in place: one buffer, no allocation per contact once it has grown.
  static std::string name;
  name.assign(type, 0, sizeof stringType);
  name.append(nickname, nicknameLength);
  name.push_back('\0');

  int fd = openat(dirFd, uin, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const std::string& alertValue = alert ? on : off;
  bool ok = fsetxattr(fd, "user.haiku.BEOS:TYPE", type.data(), type.size(), 0) == 0 &&
            fsetxattr(fd, "user.haiku.META:nickname", name.data(), name.size(), 0) == 0 &&
            fsetxattr(fd, "user.haiku.BECQ:onlinealert", alertValue.data(), alertValue.size(), 0) == 0 &&
            fsetxattr(fd, "user.haiku.BECQ:authorised", authorised.data(), authorised.size(), 0) == 0;
  return close(fd) == 0 && ok;
}

void makeDirs(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string prefix = path.substr(0, slash);
    if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
      throw std::runtime_error("cannot create " + prefix + ": " + std::strerror(errno));
    if (slash == std::string::npos) return;
  }
}

std::string readWhole(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) throw std::runtime_error("cannot open " + path);
  std::string bytes(static_cast<size_t>(info.st_size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = read(fd, &bytes[done], bytes.size() - done);
    if (n <= 0) throw std::runtime_error("cannot read " + path);
    done += static_cast<size_t>(n);
  }
  close(fd);
  return bytes;
}

void writeWhole(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      close(fd) != 0)
    throw std::runtime_error("cannot write " + path);
}

}  // namespace bench
