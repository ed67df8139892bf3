// Gim-ICQ lists and ICBM person files as the tests lay them out and read
// them back, and what a run left in a host directory.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/paths.h"
#include "support/temp_root.h"

struct Contact {
  int32_t uin;
  std::string name;
  int notify;  // the alert: on for any value but 0
};
bool operator==(const Contact& a, const Contact& b);

// The list file's bytes the Gim-ICQ writer gives for these contacts.
std::string gimListText(const std::vector<Contact>& contacts);
// A list of count contacts, UINs from 1000 on, each named "Contact number"
// and its UIN, the alert on for the first and every other one after it.
std::string numberedList(int count);
// The contacts of a list text the Gim-ICQ writer made, in line order; false
// when a line is not of the writer's form.
bool parseGimList(const std::string& text, std::vector<Contact>* contacts);
// The lines of a text, in order; a last line without a line feed is one too.
std::vector<std::string> linesOf(const std::string& text);
// The lines of a Gim-ICQ list, as a set: the ICBM reader keeps the
// directory's order, which is the file system's.
std::multiset<std::string> lineSetOf(const std::string& listBytes);

// Every attribute of a host path (its "user.haiku." extended attributes),
// by its full extended attribute name, with its raw value (the four type
// bytes, then the data).
using Attrs = std::map<std::string, std::string>;
Attrs rawAttrs(const std::string& hostPath);
// A raw value: the type code's four bytes in the host's byte order, then
// data; and the two types the person files hold.
std::string typed(uint32_t type, const std::string& data);
std::string typedString(const std::string& data);
std::string typedBool(const std::string& data);
// The four attributes the writer gives a contact.
Attrs writtenAttrs(const std::string& nickname, bool alert);

// Creates a person file at a BeOS path holding data, with exactly these
// raw attributes.
void layPerson(const TempRoot& root, const std::string& beosPath, const Attrs& attrs = {},
               const std::string& data = "");

// The permission bits of a host path; fails the test when it is not there.
mode_t permissionsOf(const std::string& hostPath);
// The names in a host directory; fails the test when it cannot be listed.
std::set<std::string> entriesOf(const std::string& hostDir);
// One host file or directory entry: its data and every extended attribute,
// attribute or not.
struct EntryState {
  std::string data;
  Attrs xattrs;
  bool operator==(const EntryState& other) const { return data == other.data && xattrs == other.xattrs; }
};
// Every entry of a host directory by name (empty when it does not exist).
std::map<std::string, EntryState> snapshotDir(const std::string& hostDir);
