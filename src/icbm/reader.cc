// Reads an ICBM contacts directory into the contact table.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "contacts/contacts.h"
#include "icbm/format.h"
#include "icbm/icbm.h"
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Node.h>
#include <fs_attr.h>
#include <TypeConstants.h>

namespace {

// Appends the nickname, up to its first NUL however long it is, to name. The
// buffer is kept from one person file to the next and grows only for a
// nickname that does not fit; a nickname that cannot be read leaves name
// empty.
void readNickname(const BNode& node, std::vector<char>& buffer, BString& name) {
  ssize_t got;
  for (;;) {
    got = node.ReadAttr(nicknameAttr, 0, 0, buffer.data(), buffer.size());
    if (got < static_cast<ssize_t>(buffer.size()) || std::memchr(buffer.data(), 0, buffer.size())) break;
    attr_info info;
    if (node.GetAttrInfo(nicknameAttr, &info) != B_OK || info.size <= static_cast<off_t>(buffer.size()))
      break;
    buffer.resize(static_cast<size_t>(info.size));
  }
  if (got <= 0) return;
  const char* end = static_cast<const char*>(std::memchr(buffer.data(), 0, static_cast<size_t>(got)));
  name.Append(buffer.data(), static_cast<int32_t>(end ? end - buffer.data() : got));
}

// The online alert is off for a first byte of 0 or "0" and when missing, so
// that the "0" the writer stores comes back as off.
int32_t readOnlineAlert(const BNode& node) {
  char first = 0;
  if (node.ReadAttr(onlineAlertAttr, B_BOOL_TYPE, 0, &first, 1) != 1) return 0;
  return first == 0 || first == '0' ? 0 : 1;
}

// A list read only in part must not be written out as if it were whole.
[[noreturn]] void stopOnReadError() {
  std::printf("Error reading contact list.\n");
  std::exit(EXIT_FAILURE);
}

}  // namespace

void getFromICBM(int fuin) {
  std::printf("Grabbing ICBM List for %i\n", fuin);
  BString path = settingsPath(fuin);
  path << contactsLeaf;
  BDirectory icbmContact(path.String());
  std::printf("Path: %s\n", path.String());
  // A list that is not there must not read as an empty one: the writer
  // would empty the target with it.
  if (icbmContact.InitCheck() != B_OK) {
    std::printf("Error opening contact list.\n");
    std::exit(EXIT_FAILURE);
  }

  int32_t numOfContacts = icbmContact.CountEntries();
  if (numOfContacts < 0 || icbmContact.Rewind() != B_OK) stopOnReadError();
  std::printf("\nReading contact list");

  int counter = 0;
  BEntry entry;
  char uin[256];
  BNode personNode;
  std::vector<char> nickname(256);
  while (counter < numOfContacts) {
    // The directory may have lost entries since it counted them; that ends
    // the list, while an entry that could not be read would lose contacts.
    status_t status = icbmContact.GetNextEntry(&entry, false);
    if (status == B_ENTRY_NOT_FOUND) break;
    if (status != B_OK || entry.GetName(uin) != B_OK) stopOnReadError();
    // The entry already names the person file: the directory's path and its name.
    if (personNode.SetTo(&entry) != B_OK) std::printf("Node was not okay. Odd\n");

    person& contact = addContact();
    readNickname(personNode, nickname, contact.name);
    contact.notify = readOnlineAlert(personNode);
    contact.uin = convertUin(uin);
    personNode.Unset();
    ++counter;
    std::printf(".");
  }

  std::printf(" Done\nRead %i/%i contacts\n\n", counter, numOfContacts);
  closeList();
}
