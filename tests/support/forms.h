// Gim-ICQ lists and ICBM person files as the tests lay them out and read
// them back.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "support/paths.h"
#include "support/temp_root.h"

// Every "user." extended attribute of a host path, by its full name, with
// its raw value (the four type bytes, then the data).
using Attrs = std::map<std::string, std::string>;
Attrs rawAttrs(const std::string& hostPath);
// A raw value: the type code's four bytes, most significant first, then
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

// The lines of a Gim-ICQ list, as a set: the ICBM reader keeps the
// directory's order, which is the file system's.
std::multiset<std::string> linesOf(const std::string& listBytes);
