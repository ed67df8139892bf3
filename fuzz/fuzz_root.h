// What both fuzz targets share: a BeOS root of their own in a temporary host
// directory, standard output silenced, and the table as plain records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Record {
  int32_t uin;
  std::string name;
  int32_t notify;
  bool operator<(const Record& o) const {
    return uin != o.uin ? uin < o.uin : name != o.name ? name < o.name : notify < o.notify;
  }
  bool operator==(const Record& o) const { return uin == o.uin && name == o.name && notify == o.notify; }
};

// Creates the root once and names it in ROSTERHOP_ROOT; it is removed at exit.
void setUpFuzzRoot();
// The host path of a BeOS path.
std::string hostPath(const std::string& beosPath);
// Removes a host directory and everything in it, if it is there.
void removeTree(const std::string& hostDir);
// The contact table's records before its end record.
std::vector<Record> tableRecords();
