#include "support/forms.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <sstream>
#include <vector>

Attrs rawAttrs(const std::string& hostPath) {
  Attrs attrs;
  ssize_t size = llistxattr(hostPath.c_str(), nullptr, 0);
  if (size <= 0) return attrs;
  std::vector<char> names(static_cast<size_t>(size));
  size = llistxattr(hostPath.c_str(), names.data(), names.size());
  for (ssize_t at = 0; at < size;) {
    std::string name(names.data() + at);
    at += static_cast<ssize_t>(name.size()) + 1;
    if (name.rfind("user.", 0) != 0) continue;
    if (!readRawXattr(hostPath, name, &attrs[name])) ADD_FAILURE() << "cannot read " << name;
  }
  return attrs;
}

std::string typed(uint32_t type, const std::string& data) {
  std::string bytes;
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((type >> shift) & 0xFF);
  return bytes + data;
}

std::string typedString(const std::string& data) { return typed(0x43535452, data); }
std::string typedBool(const std::string& data) { return typed(0x424F4F4C, data); }

Attrs writtenAttrs(const std::string& nickname, bool alert) {
  using namespace std::string_literals;
  return {
      {"user.BEOS:TYPE", typedString("application/x-person\0"s)},
      {"user.META:nickname", typedString(nickname + '\0')},
      {"user.BECQ:onlinealert", typedBool(alert ? "1\0"s : "0\0"s)},
      {"user.BECQ:authorised", typedString("1\0"s)},
  };
}

void layPerson(const TempRoot& root, const std::string& beosPath, const Attrs& attrs, const std::string& data) {
  root.writeFile(beosPath, data);
  for (const auto& [name, value] : attrs) writeRawXattr(root.host(beosPath), name, value);
}

std::multiset<std::string> linesOf(const std::string& listBytes) {
  std::multiset<std::string> lines;
  std::istringstream in(listBytes);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}
