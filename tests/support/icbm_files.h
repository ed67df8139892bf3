// ICBM person files and Gim-ICQ lists as the end-to-end tests lay them out
// and read them back, and the whole outputs the tool gives for them.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "support/temp_root.h"

// BeOS paths of the two forms.
std::string settingsDir(int uin);
std::string contactsDir(int uin);
std::string gimList(int uin);

// Every "user." extended attribute of a host path, by its full name, with
// its raw value (the four type bytes, then the data).
using Attrs = std::map<std::string, std::string>;
Attrs rawAttrs(const std::string& hostPath);
// A raw value: the type code's four bytes, most significant first, then data.
std::string typed(uint32_t type, const std::string& data);
// The four attributes the writer gives a contact.
Attrs writtenAttrs(const std::string& nickname, bool alert);

// Creates an empty person file at a BeOS path and sets these raw attributes.
void layPerson(const TempRoot& root, const std::string& beosPath, const Attrs& attrs = {});

// The lines of a Gim-ICQ list, as a set: the ICBM reader keeps the
// directory's order, which is the file system's.
std::multiset<std::string> linesOf(const std::string& listBytes);

// Whole outputs of the readers and writers; progress holds what stands
// between the announcement and " Done" (the dots, and any messages).
std::string gimReading(int fuin, int contacts);
std::string gimWriting(int tuin, int contacts);
std::string icbmReading(int fuin, const std::string& progress, int read, int counted);
std::string icbmWriting(int tuin, const std::string& directoryMessages, const std::string& progress,
                        int wrote);
// The directory messages of a writer that created both directories, and of
// one that found both there.
std::string bothCreated(int tuin);
std::string bothExisted();
