// Reads a Gim-ICQ list into the contact table.
//
// The whole file is read into one text, which is then walked once, a line at
// a time, so the work stays linear in the size of the list.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "contacts/contacts.h"
#include "gim/gim.h"
#include "gim/listFile.h"
#include "platform/Storage.h"

namespace {

// The whole content of the list, or false after a read error.
bool readWhole(BFile& file, BString& contents) {
  off_t size = 0;
  file.GetSize(&size);  // only a first guess at the room needed
  if (size < 0 || size >= INT32_MAX) size = 0;
  // One byte more than the file holds, so the read that meets its end finds room.
  int32_t room = static_cast<int32_t>(size) + 1;
  int32_t length = 0;
  char* buffer = contents.LockBuffer(room);
  for (;;) {
    ssize_t got = file.Read(buffer + length, static_cast<size_t>(room - length));
    if (got < 0) break;
    if (got == 0) {
      contents.UnlockBuffer(length);
      return true;
    }
    length += static_cast<int32_t>(got);
    if (length == room) {
      // The file grew since its size was taken (or it is not a plain file).
      if (room == INT32_MAX) break;
      room = room > INT32_MAX / 2 ? INT32_MAX : room * 2;
      contents.UnlockBuffer(length);
      buffer = contents.LockBuffer(room);
    }
  }
  contents.UnlockBuffer(length);
  return false;
}

// Stores the contact of one line, given without its line feed and not empty.
// The UIN field runs up to the first tab and the nickname is the rest with
// every further tab removed; a line without a tab is all UIN field.
void storeLine(const BString& line) {
  BString uinString;
  BString nameString;
  int32_t tab = line.FindFirst('\t', 0);
  if (tab < 0) {
    uinString = line;
  } else {
    line.CopyInto(uinString, 0, tab);
    line.CopyInto(nameString, tab + 1, line.Length() - tab - 1);
    nameString.ReplaceAll("\t", "");
  }
  person& contact = addContact();
  contact.name << nameString;
  // A lowercase "o" anywhere turns the alert on; the first "o" or "O",
  // whichever comes first, is the flag character and is not part of the UIN.
  contact.notify = uinString.FindFirst("o") >= 0 ? 1 : 0;
  uinString.IReplaceFirst("o", "");
  contact.uin = convertUin(uinString.String());
}

}  // namespace

void getFromGim(int fuin) {
  std::printf("Grabbing Gim-ICQ List for %i\n", fuin);
  BString path = listPath(fuin);
  BFile gimContact(path.String(), B_READ_ONLY);
  if (gimContact.InitCheck() != B_OK) {
    std::printf("Error opening contact list.\n");
    std::exit(EXIT_FAILURE);
  }
  BString contactList;
  if (!readWhole(gimContact, contactList)) {
    std::printf("Error reading contact list.\n");
    std::exit(EXIT_FAILURE);
  }
  gimContact.Unset();

  std::printf("Reading list");
  int counter = 0;
  BString line;
  // Lines end at each line feed; a final line without one is read too, and
  // an empty line holds no contact.
  for (int32_t start = 0; start < contactList.Length();) {
    int32_t end = contactList.FindFirst('\n', start);
    if (end < 0) end = contactList.Length();
    if (end > start) {
      contactList.CopyInto(line, start, end - start);
      storeLine(line);
      ++counter;
      std::printf(".");
    }
    start = end + 1;
  }
  closeList();
  std::printf(" Done\n\nRead %i contacts from Gim-ICQ : %i\n\n\n", counter, fuin);
}
