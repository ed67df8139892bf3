// The two forms of a list as tests, fuzz targets and the benchmark build
// them and read them back: Gim-ICQ list text, typed attribute values and
// person files; and what a run left in a host directory.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/paths.h"
#include "support/temp_root.h"

// One contact as the forms carry it.
struct Contact {
  int32_t uin;
  std::string name;
  int32_t notify;  // the alert: on for any value but 0
};
bool operator==(const Contact& a, const Contact& b);
bool operator<(const Contact& a, const Contact& b);

// The list file's bytes the Gim-ICQ writer gives for these contacts.
std::string gimListText(const std::vector<Contact>& contacts);
// count contacts, UINs from firstUin on, each named prefix and its UIN, the
// alert on for the first and every other one after it.
std::vector<Contact> numberedContacts(int count, int32_t firstUin = 1000,
                                      const std::string& prefix = "Contact number ");
// The list text of numberedContacts(count).
std::string numberedList(int count);
// n contacts with distinct UINs, nicknames of mixed length and script (some
// not ASCII) and both alert states; the same n always gives the same list.
std::vector<Contact> mixedContacts(size_t n);
// The contacts of a list text the Gim-ICQ writer made, in line order; false
// when a line is not of the writer's form.
bool parseGimList(const std::string& text, std::vector<Contact>* contacts);
// The lines of a string, in order; a last line without a line feed is one too.
std::vector<std::string> linesOf(const std::string& text);
// The lines of a Gim-ICQ list, as a set: the ICBM reader keeps the
// directory's order, which is the file system's.
std::multiset<std::string> lineSetOf(const std::string& listBytes);

// Typed attributes by their extended attribute's full name, with its raw
// value: the type code, then the data.
using Attrs = std::map<std::string, std::string>;
// The extended attribute that holds the typed attribute name.
std::string xattrOf(const std::string& name);
// Every typed attribute of a host path.
Attrs rawAttrs(const std::string& hostPath);
// A raw value: the type code's four bytes in the host's byte order, then
// data; and the three types the person files hold.
std::string typed(uint32_t type, const std::string& data);
std::string typedString(const std::string& data);
std::string typedBool(const std::string& data);
std::string typedMimeString(const std::string& data);
// The four attributes the writer gives a contact, in the order it writes
// them; and the same by name.
std::vector<std::pair<std::string, std::string>> writtenAttrList(const std::string& nickname, bool alert);
Attrs writtenAttrs(const std::string& nickname, bool alert);

// Lays UIN 1's list of contacts in either form, the Gim-ICQ directory made
// either way. A person file is named by nameOf (the index is the contact's
// place in the list), or by its UIN when nameOf is null.
void writeSourceList(const TempRoot& root, bool fromGim, const std::vector<Contact>& contacts,
                     std::string (*nameOf)(size_t index, const Contact& contact) = nullptr);

// Creates a person file at a BeOS path holding data, with exactly these
// raw attributes.
void makePerson(const TempRoot& root, const std::string& beosPath, const Attrs& attrs = {},
                const std::string& data = "");

// One host file or directory entry: its data and every extended attribute,
// typed attribute or not.
struct EntryState {
  std::string data;
  Attrs xattrs;
  bool operator==(const EntryState& other) const { return data == other.data && xattrs == other.xattrs; }
};
// Every entry of a host directory by name (empty when it does not exist).
std::map<std::string, EntryState> snapshotDir(const std::string& hostDir);
