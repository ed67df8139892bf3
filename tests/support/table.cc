/*
 * Moves contacts between the tests' vectors and the tool's one shared list, which each load
 * empties first.
 */
#include "support/table.h"

#include "contacts/contacts.h"

void loadTable(const std::vector<Contact>& contacts) {
  list.clear();
  for (const Contact& c : contacts) {
    person& p = addContact();
    p.uin = c.uin;
    p.name.Append(c.name.data(), static_cast<int32_t>(c.name.size()));
    p.notify = c.notify;
  }
  closeList();
}

std::vector<Contact> tableContacts() {
  std::vector<Contact> contacts;
  // Stops before the end record, or at the list's end when there is none.
  for (size_t i = 0; i < list.size() && !isEndRecord(i); ++i)
    contacts.push_back({list[i].uin, std::string(list[i].name.String(), list[i].name.Length()), list[i].notify});
  return contacts;
}
