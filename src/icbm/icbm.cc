/*
 * Reading just closes the contact list and writing does nothing; neither uses its UIN.
 */
#include "icbm/icbm.h"

#include "contacts/contacts.h"

void getFromICBM(int) { closeList(); }
void writeToICBM(int) {}
