#include "forms.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>

namespace bench {

bool writeAttrsAndClose(int fd, const char* nickname, size_t nicknameLength, bool alert) {
  // The writer's attributes in the writer's order: on ext4 the order decides
  // which of them share the inode and which go to a block of their own, so
  // any other order would time other work. Everything but the nickname is
  // the same for every contact of an alert.
  static const auto on = writtenAttrList("", true), off = writtenAttrList("", false);
  static const std::string nicknameXattr = xattrOf("META:nickname");
  // Built in place: one buffer, no allocation per contact once it has grown.
  static std::string name;
  name = typedString("");
  name.append(nickname, nicknameLength);
  name.push_back('\0');

  bool ok = true;
  for (const auto& [xattr, value] : alert ? on : off) {
    const std::string& bytes = xattr == nicknameXattr ? name : value;
    ok = ok && fsetxattr(fd, xattr.c_str(), bytes.data(), bytes.size(), 0) == 0;
  }
  return close(fd) == 0 && ok;
}

bool writePersonFile(int dirFd, const char* uin, const char* nickname, size_t nicknameLength, bool alert) {
  int fd = openat(dirFd, uin, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  return fd >= 0 && writeAttrsAndClose(fd, nickname, nicknameLength, alert);
}

}  // namespace bench
