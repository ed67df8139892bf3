// The ICBM contacts directory: one person file per contact, details in attributes.
#pragma once

#include "run/outcome.h"

Outcome getFromICBM(int fuin);  // into the contact table, then closes it
Outcome writeToICBM(int tuin);
