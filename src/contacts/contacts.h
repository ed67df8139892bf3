// The contact table: the one thing a reader hands to a writer.
#pragma once

#include <String.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The two numbers stand together so that a record takes no padding.
struct person {
  int32_t uin = 0;
  int32_t notify = 0;  // online alert: 0 off, anything else on
  BString name;        // the nickname's bytes, never converted
};

extern const char endOfList[];  // the end record's name

// The contacts in the order the reader met them, then the end record once it
// closed the table. Only addContact and closeList add records, so the end
// record is always the last: a table nobody closed has none, and loses no
// contact to a walk.
class ContactTable {
 public:
  size_t size() const { return records_.size(); }
  const person& operator[](size_t index) const { return records_[index]; }
  bool closed() const { return closed_; }
  void reserve(size_t records) { records_.reserve(records); }
  void clear() {
    records_.clear();
    closed_ = false;
  }

 private:
  friend person& addContact();
  friend void closeList();

  std::vector<person> records_;
  bool closed_ = false;
};

extern ContactTable list;

// Appends an empty record; in a closed table it goes in before the end record.
inline person& addContact() {
  if (list.closed_) return *list.records_.emplace(list.records_.end() - 1);
  return list.records_.emplace_back();
}
// Closes the table with the end record (uin 0, name endOfList); once only.
void closeList();
// By position, so that a nickname holding the marker text is an ordinary one.
inline bool isEndRecord(size_t index) { return list.closed() && index + 1 == list.size(); }

// Calls visit with each contact in table order, up to the end record; a visit
// that returns false ends the walk.
template <typename Visit>
void forEachContact(Visit visit) {
  for (size_t index = 0; index < list.size() && !isEndRecord(index); ++index)
    if (!visit(list[index])) return;
}

// A UIN as strtol(3) reads text in base 10, clamped to the 32-bit range.
int32_t convertUin(const char* text);

// A UIN word of the command line: optional white space and sign, then digits
// and nothing else. Sets uin as convertUin does; false for any other word.
bool parseUin(const char* word, int32_t* uin);
