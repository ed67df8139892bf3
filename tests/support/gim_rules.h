// The Gim-ICQ list's rules read plainly, one at a time: what tests and fuzz
// targets hold the tool's reader and writer to. Nothing here calls the
// tool's own code.
#pragma once

#include <string>
#include <vector>

#include "support/forms.h"

// The contact a line holds, from its bytes without the line feed; false
// when it holds none.
bool readGimLine(std::string line, Contact* contact);
// The contacts of a list text, in line order.
std::vector<Contact> readGimList(const std::string& text);
// The line of one contact as the writer makes it, its line feed included.
std::string gimLine(const Contact& contact);
