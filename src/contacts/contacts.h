// The contact table: the one thing a reader hands to a writer.
#pragma once

#include <String.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// One contact. The two numbers stand together so that a record takes no
// padding: a list of a million contacts is a million of these.
struct person {
  int32_t uin = 0;
  int32_t notify = 0;  // online alert: 0 off, anything else on
  BString name;        // the nickname's bytes, never converted
};

// The name of the end record.
extern const char endOfList[];  // "END|||OF|||LIST"

// The contacts, in the order the reader met them, then the end record once
// the reader has closed the table. The table grows, so a source of any size
// is carried whole. Records are added only through addContact and
// closeList, which keep the end record the one closeList placed and always
// the last: a table nobody closed has none, and loses no contact to a walk.
class ContactTable {
 public:
  size_t size() const { return records_.size(); }
  const person& operator[](size_t index) const { return records_[index]; }
  // Whether closeList has placed the end record.
  bool closed() const { return closed_; }
  // Room for this many records ahead; only a hint.
  void reserve(size_t records) { records_.reserve(records); }
  // Back to the start state: no records, not closed.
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

// Appends a record in its start state (uin 0, empty name, notify 0); in a
// closed table it goes in before the end record. Inline: a reader calls it
// once a contact.
inline person& addContact() {
  if (list.closed_) return *list.records_.emplace(list.records_.end() - 1);
  return list.records_.emplace_back();
}
// Closes the table with the end record: uin 0, name endOfList, notify 0. A
// table is closed once.
void closeList();
// Whether record index is the end record the reader placed. The end is found
// by position, so a nickname that holds the marker text is an ordinary one.
inline bool isEndRecord(size_t index) { return list.closed() && index + 1 == list.size(); }

// Calls visit with each contact in table order: every record up to the end
// record, and every record of a table that was never closed. A visit that
// returns false ends the walk there.
template <typename Visit>
void forEachContact(Visit visit) {
  for (size_t index = 0; index < list.size() && !isEndRecord(index); ++index)
    if (!visit(list[index])) return;
}

// A UIN from a string as strtol reads it in base 10: leading white space, an
// optional sign, digits up to the first other byte, 0 without any; clamped to
// the 32-bit range.
int32_t convertUin(const char* text);

// A UIN word of the command line: after optional leading white space, an
// optional sign and one or more digits, and nothing after them. Sets uin as
// convertUin does; false for any other word, which names no list.
bool parseUin(const char* word, int32_t* uin);
