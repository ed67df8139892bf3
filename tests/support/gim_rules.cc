#include "support/gim_rules.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

bool readGimLine(std::string line, Contact* contact) {
  // A NUL ends the line's text before anything else.
  line = line.substr(0, line.find('\0'));
  // A line whose text is empty holds no contact.
  if (line.empty()) return false;
  // The first tab splits the UIN field from the nickname; further tabs are
  // removed. A line without one is all UIN field.
  size_t tab = line.find('\t');
  std::string field = line.substr(0, tab);
  std::string name = tab == std::string::npos ? "" : line.substr(tab + 1);
  name.erase(std::remove(name.begin(), name.end(), '\t'), name.end());
  // An "o" anywhere in the field turns the alert on.
  bool alert = field.find('o') != std::string::npos;
  // The first "o" or "O" is removed.
  size_t flag = field.find_first_of("oO");
  if (flag != std::string::npos) field.erase(flag, 1);
  // The UIN is converted as atol does, clamped to 32 bits.
  long long uin = std::clamp<long long>(std::strtoll(field.c_str(), nullptr, 10), INT32_MIN, INT32_MAX);
  *contact = {static_cast<int32_t>(uin), name, alert};
  return true;
}

std::vector<Contact> readGimList(const std::string& text) {
  std::vector<Contact> contacts;
  // Lines end at line feeds; a final line without one is read too.
  for (size_t start = 0; start < text.size();) {
    size_t end = std::min(text.find('\n', start), text.size());
    Contact contact;
    if (readGimLine(text.substr(start, end - start), &contact)) contacts.push_back(contact);
    start = end + 1;
  }
  return contacts;
}

std::string gimLine(const Contact& contact) {
  // A tab or a line feed in a nickname is written as a space, so that it can
  // never add or split a line.
  std::string name = contact.name;
  std::replace(name.begin(), name.end(), '\t', ' ');
  std::replace(name.begin(), name.end(), '\n', ' ');
  return (contact.notify ? "o" : "O") + std::to_string(contact.uin) + "\t" + name + "\n";
}
