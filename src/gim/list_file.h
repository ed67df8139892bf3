// Where the Gim-ICQ list of a UIN lies.
#pragma once

#include <String.h>

// The directory of every list. It belongs to the Gim-ICQ client: neither the
// reader nor the writer ever creates it.
extern const char gimDirectory[];

// The list of uin: "user-" and the UIN in decimal, in gimDirectory.
BString listPath(int uin);

// Prints count progress dots, a block at a time: the bytes of one "." each.
void printDots(int count);
