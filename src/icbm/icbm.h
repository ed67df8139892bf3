// The ICBM contacts directory: one person file a contact, details in attributes.
#pragma once

// Reads the contacts directory of fuin into the contact table and closes it.
void getFromICBM(int fuin);
// Writes the contact table as the contacts directory of tuin.
void writeToICBM(int tuin);
