// The tool's contact table as plain contacts, for code that calls the
// readers and writers in this process.
#pragma once

#include <vector>

#include "support/forms.h"

// Empties the table, appends these contacts and closes it.
void loadTable(const std::vector<Contact>& contacts);
// The table's records before its end record.
std::vector<Contact> tableContacts();
