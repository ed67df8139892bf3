/*
 * Builds what the end-to-end tests lay on disk and what they expect back: paths, raw attribute
 * values and whole console texts. writtenAttrs makes its values through typed, and rawAttrs
 * returns a file's own in the same raw form under the same full names, so the two maps compare
 * directly; layPerson sets such a map on an empty file. The text functions take their paths from
 * settingsDir and contactsDir, so messages and files agree on them.
 */
#include "support/icbm_files.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <sstream>
#include <vector>

std::string settingsDir(int uin) { return "/boot/home/config/settings/BeCQ-" + std::to_string(uin); }
std::string contactsDir(int uin) { return settingsDir(uin) + "/contacts"; }
std::string gimList(int uin) { return "/boot/home/config/settings/GimICQ/user-" + std::to_string(uin); }

Attrs rawAttrs(const std::string& hostPath) {
  Attrs attrs;
  // With no buffer this call gives only the size of the name list, for the buffer of the second
  // call. An error gives -1, so a missing file reads as an empty map.
  ssize_t size = llistxattr(hostPath.c_str(), nullptr, 0);
  if (size <= 0) return attrs;
  std::vector<char> names(static_cast<size_t>(size));
  size = llistxattr(hostPath.c_str(), names.data(), names.size());
  for (ssize_t at = 0; at < size;) {
    std::string name(names.data() + at);
    // Steps over the name and its NUL before the filter, so that a skipped name still moves the
    // loop on; user.a takes 7 bytes.
    at += static_cast<ssize_t>(name.size()) + 1;
    if (name.rfind("user.", 0) != 0) continue;
    if (!readRawXattr(hostPath, name, &attrs[name])) ADD_FAILURE() << "cannot read " << name;
  }
  return attrs;
}

std::string typed(uint32_t type, const std::string& data) {
  std::string bytes;
  // Shifts of 24, 16, 8 and 0 put the high byte first on any host: 0x43535452 becomes the letters
  // CSTR.
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((type >> shift) & 0xFF);
  return bytes + data;
}

Attrs writtenAttrs(const std::string& nickname, bool alert) {
  using namespace std::string_literals;
  // The s suffix keeps the written NUL, which a plain literal turned into a string would lose: an
  // alert's value is BOOL, 1 and NUL, six bytes.
  return {
      {"user.BEOS:TYPE", typed(0x43535452, "application/x-person\0"s)},
      {"user.META:nickname", typed(0x43535452, nickname + '\0')},
      {"user.BECQ:onlinealert", typed(0x424F4F4C, alert ? "1\0"s : "0\0"s)},
      {"user.BECQ:authorised", typed(0x43535452, "1\0"s)},
  };
}

void layPerson(const TempRoot& root, const std::string& beosPath, const Attrs& attrs) {
  root.writeFile(beosPath, "");
  for (const auto& [name, value] : attrs) writeRawXattr(root.host(beosPath), name, value);
}

std::multiset<std::string> linesOf(const std::string& listBytes) {
  // A line that occurs twice is kept twice, so duplicated contacts show. A last line without a
  // line feed reads the same as one with it.
  std::multiset<std::string> lines;
  std::istringstream in(listBytes);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

std::string gimReading(int fuin, int contacts) {
  std::string n = std::to_string(contacts), uin = std::to_string(fuin);
  return "Grabbing Gim-ICQ List for " + uin + "\nReading list" + std::string(contacts, '.') +
         " Done\n\nRead " + n + " contacts from Gim-ICQ : " + uin + "\n\n\n";
}

std::string gimWriting(int tuin, int contacts) {
  std::string n = std::to_string(contacts), uin = std::to_string(tuin);
  return "Initialising writing of Gim-ICQ List for " + uin + "\nWriting list" + std::string(contacts, '.') +
         " Done\n\nWrote " + n + " contacts to Gim-ICQ UIN: " + uin + "\n";
}

std::string icbmReading(int fuin, const std::string& progress, int read, int counted) {
  return "Grabbing ICBM List for " + std::to_string(fuin) + "\nPath: " + contactsDir(fuin) +
         "\n\nReading contact list" + progress + " Done\nRead " + std::to_string(read) + "/" +
         std::to_string(counted) + " contacts\n\n";
}

std::string icbmWriting(int tuin, const std::string& directoryMessages, const std::string& progress,
                        int wrote) {
  std::string out = "Initialising writing of ICBM list for " + std::to_string(tuin) +
                    "\n\nWriting contact listOkay!\n" + directoryMessages + progress + " Done\nWrote " +
                    std::to_string(wrote) + " contacts\n";
  // Exactly 100 contacts give no warning; 101 do.
  if (wrote > 100)
    out +=
        "\nWarning:\n"
        "\tSome versions of ICBM (Pre 0.72) have trouble with ICQ lists greater\n"
        "\tthen 100. If everyone on your list appears as offline, reduce the\n"
        "\tnumber of contacts to less then 100 and restart ICBM.\n";
  return out;
}

std::string bothCreated(int tuin) {
  return "Directory " + settingsDir(tuin) + " created successfully.\nDirectory " + contactsDir(tuin) +
         " created successfully.\n";
}

std::string bothExisted() {
  return "The file specified by path already exists. (This is okay)\n"
         "The file specified by path already exists. (This is okay)\n";
}
