// The Gim-ICQ contact list: one text file per UIN, one line per contact.
#pragma once

#include "run/outcome.h"

// Reads the list of fuin into the contact table and closes it.
Outcome getFromGim(int fuin);
// Replaces the list of tuin with the contact table.
Outcome writeToGim(int tuin);
