// Reads a Gim-ICQ list into the contact table.
//
// The file is read a piece at a time and each line is stored as soon as it is
// whole, so the work stays linear in the size of the list and the memory
// close to that of the table alone.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>

#include "contacts/contacts.h"
#include "contacts/failure.h"
#include "gim/gim.h"
#include "gim/limits.h"
#include "gim/list_file.h"
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Node.h>
#include <TypeConstants.h>

namespace {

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

// Makes room in the table for the whole list, judged from the lines of its
// first piece, so that a large table is not copied (and held twice) as it
// grows. A guess is never taken for more than a set number of records, so
// that a huge or sparse file cannot ask for more memory than any machine has.
// Real lines are at least 8 bytes long (flag, five digits, tab, line
// feed), which bounds a guess made from unusually short first lines.
void sizeTable(off_t fileSize, int32_t pieceBytes, int contacts) {
  if (fileSize <= pieceBytes) return;
  double perByte = static_cast<double>(contacts) / pieceBytes;
  double expected = perByte * static_cast<double>(fileSize) * 1.125;
  try {
    list.reserve(static_cast<size_t>(std::min({expected, fileSize / 8.0, listLimits.reservedRecords})) + 1);
  } catch (const std::bad_alloc&) {
    // Only a hint: the table grows as the lines come instead.
  }
}

// Whether a line can take length more bytes and still have room for its
// line feed: a line that does not fit must stop the run rather than be lost.
bool appendFits(const BString& line, int32_t length) {
  return line.Length() < listLimits.lineBytes - length;
}

// Reads the list a piece at a time and stores each line once it is whole,
// so that no more than the table and one piece are held at once. Lines end at
// each line feed; a final line without one is read too, and an empty line
// holds no contact. The number of contacts, or a negative status when the
// list cannot be read whole.
int readLines(BFile& file) {
  constexpr int32_t pieceSize = 64 * 1024;
  off_t fileSize = 0;
  file.GetSize(&fileSize);
  int counter = 0;
  BString piece;
  BString line;  // a line begun in an earlier piece, then the whole line
  for (bool first = true;; first = false) {
    ssize_t got = file.Read(piece.LockBuffer(pieceSize), pieceSize);
    piece.UnlockBuffer(got > 0 ? static_cast<int32_t>(got) : 0);
    if (got < 0) return static_cast<int>(got);
    if (got == 0) break;
    int32_t start = 0;
    for (int32_t end; (end = piece.FindFirst('\n', start)) >= 0; start = end + 1) {
      if (!appendFits(line, end - start)) return B_NO_MEMORY;
      line.Append(piece.String() + start, end - start);
      if (line.Length() > 0) {
        storeLine(line);
        ++counter;
      }
      line.SetTo("");
    }
    if (!appendFits(line, piece.Length() - start)) return B_NO_MEMORY;
    line.Append(piece.String() + start, piece.Length() - start);
    if (first) sizeTable(fileSize, piece.Length(), counter);
  }
  if (line.Length() > 0) {
    storeLine(line);
    ++counter;
  }
  return counter;
}

}  // namespace

void getFromGim(int fuin) {
  std::printf("Grabbing Gim-ICQ List for %i\n", fuin);
  BString path = listPath(fuin);
  // Without blocking, so that a FIFO in the list's place never waits for a
  // writer; only a plain file is a list (a directory opens too, and only
  // reading it would fail).
  BFile gimContact(path.String(), B_READ_ONLY | O_NONBLOCK);
  status_t opened = gimContact.InitCheck();
  if (opened == B_OK && !gimContact.IsFile()) opened = gimContact.IsDirectory() ? B_IS_A_DIRECTORY : B_BAD_VALUE;
  if (opened != B_OK) stopRun("Error opening contact list.\n", path.String(), opened);
  int counter = readLines(gimContact);
  if (counter < 0) stopRun("Error reading contact list.\n", path.String(), counter);
  gimContact.Unset();

  // The dots follow the read, so that a read error is reported before any.
  std::printf("Reading list");
  for (int dot = 0; dot < counter; ++dot) std::printf(".");
  closeList();
  std::printf(" Done\n\nRead %i contacts from Gim-ICQ : %i\n\n\n", counter, fuin);
}
