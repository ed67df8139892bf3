// Contact lists as the two forms lay them on disk, for tests that build a
// source, snapshot a target and judge what a run left behind.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/temp_root.h"

struct Contact {
  int32_t uin;
  std::string name;
  int notify;  // 0 or 1
};
bool operator==(const Contact& a, const Contact& b);

// BeOS paths of the two forms for a UIN.
std::string gimListPath(int32_t uin);
std::string icbmContactsPath(int32_t uin);

// The list file's bytes the Gim-ICQ writer gives for these contacts.
std::string gimListText(const std::vector<Contact>& contacts);
// The contacts of a list text the Gim-ICQ writer made, in line order; false
// when a line is not of the writer's form.
bool parseGimList(const std::string& text, std::vector<Contact>* contacts);

// The four raw extended attributes the ICBM writer gives a person file.
std::map<std::string, std::string> personXattrs(const Contact& contact);
// Lays a person file with exactly these raw extended attributes.
void writePersonFile(const TempRoot& root, int32_t user, const std::string& entry,
                     const std::map<std::string, std::string>& xattrs, const std::string& data = "");

// One host file or directory entry: its data and every extended attribute.
struct EntryState {
  std::string data;
  std::map<std::string, std::string> xattrs;
  bool operator==(const EntryState& other) const {
    return data == other.data && xattrs == other.xattrs;
  }
};
// Every entry of a host directory by name (empty when it does not exist).
std::map<std::string, EntryState> snapshotDir(const std::string& hostDir);
