/*
 * Reading adds no contacts here and just closes the shared table.
 */
#include "gim/gim.h"

#include "contacts/contacts.h"

void getFromGim(int) { closeList(); }
void writeToGim(int) {}
