// The Gim-ICQ contact list: one text file per UIN, one line per contact.
#pragma once

#include "run/outcome.h"

Outcome getFromGim(int fuin);  // into the contact table, then closes it
Outcome writeToGim(int tuin);  // replaces the list whole, or not at all
