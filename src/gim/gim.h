// The Gim-ICQ contact list: one text file a UIN, a line a contact.
#pragma once

// Reads the list of fuin into the contact table and closes it.
void getFromGim(int fuin);
// Replaces the list of tuin with the contact table.
void writeToGim(int tuin);
