#include "forms.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>

namespace bench {

bool writePersonFile(int dirFd, const char* uin, const char* nickname, size_t nicknameLength,
                     bool alert) {
  using namespace std::string_literals;
  // The tool's four attributes in the tool's order: on ext4 the order decides
  // which of them share the inode and which go to a block of their own, so
  // any other order would time other work.
  static const std::string type = xattrOf("BEOS:TYPE"), typeValue = typedString("application/x-person\0"s);
  static const std::string nicknameXattr = xattrOf("META:nickname");
  static const std::string alertXattr = xattrOf("BECQ:onlinealert");
  static const std::string alertOn = typedBool("1\0"s), alertOff = typedBool("0\0"s);
  static const std::string authorised = xattrOf("BECQ:authorised"), authorisedValue = typedString("1\0"s);
  // Built in place: one buffer, no allocation per contact once it has grown.
  static std::string name;
  name = typedString("");
  name.append(nickname, nicknameLength);
  name.push_back('\0');
  const std::string* const attributes[][2] = {{&type, &typeValue},
                                              {&nicknameXattr, &name},
                                              {&alertXattr, alert ? &alertOn : &alertOff},
                                              {&authorised, &authorisedValue}};

  int fd = openat(dirFd, uin, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = true;
  for (const auto& [xattr, value] : attributes)
    ok = ok && fsetxattr(fd, xattr->c_str(), value->data(), value->size(), 0) == 0;
  return close(fd) == 0 && ok;
}

}  // namespace bench
