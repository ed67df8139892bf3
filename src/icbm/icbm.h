// The ICBM contacts directory: one person file per contact, details in attributes.
#pragma once

#include "run/outcome.h"

// Reads the contacts directory of fuin into the contact table and closes it.
Outcome getFromICBM(int fuin);
// Writes the contact table as the contacts directory of tuin.
Outcome writeToICBM(int tuin);
