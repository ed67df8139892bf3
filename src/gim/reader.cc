// Reads a Gim-ICQ list into the contact table.
//
// The file is read a piece at a time and each line is stored as soon as it is
// whole, so the work stays linear in the size of the list and the memory
// close to that of the table alone.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "contacts/contacts.h"
#include "gim/format.h"
#include "gim/gim.h"
#include "gim/line_scan.h"
#include "run/outcome.h"
#include "run/progress.h"
#include <File.h>

namespace {

// The UIN of a UIN field (the bytes from field to end, no NUL among them,
// and the byte at end no digit) and whether it turns the alert on. A
// lowercase "o" anywhere turns it on; the first "o" or "O", whichever comes
// first, is the flag character and is not part of the UIN. The number is
// read where it lies whenever taking out the flag character joins nothing.
int32_t fieldUin(const char* field, const char* end, int32_t& notify) {
  const char* flag = end;
  notify = 0;
  for (const char* p = field; p < end; ++p) {
    if (*p == 'o') {
      notify = 1;
      if (flag == end) flag = p;
      break;
    }
    if (*p == 'O' && flag == end) flag = p;
  }
  // White space would lead the conversion past the field's end.
  const char* digits = flag == field ? field + 1 : field;
  if ((flag == field || flag == end) && digits < end &&
      !std::isspace(static_cast<unsigned char>(*digits)))
    return convertUin(digits);
  BString uinString;
  uinString.SetTo(field, static_cast<int32_t>(flag - field));
  if (flag < end) uinString.Append(flag + 1, static_cast<int32_t>(end - flag - 1));
  return convertUin(uinString.String());
}

// The first tab, line feed or NUL at or after p: what ends a run of a line.
// Its last load reaches past that byte, into the room of the line's ScanBuffer.
const char* nextStop(const char* p) {
  for (;;) {
    uint64_t marks = bytesBelow11(loadWord(p));
    if (!marks) {
      p += wordSize;
      continue;
    }
    p += firstMarked(marks);
    if (*p == '\t' || *p == '\n' || *p == '\0') return p;
    ++p;  // another control byte: text
  }
}

// The line as the writer makes it: a flag character, one to nine digits
// (nine never pass the 32-bit range) and a tab. Gives the tab's place, the
// UIN and the alert, or null for any other line. The digits are read a word
// at a time, reaching past the line's end into its ScanBuffer's room.
const char* plainField(const char* line, int32_t& uin, int32_t& notify) {
  const char* digits = line + (*line == 'o' || *line == 'O');
  uint64_t word = loadWord(digits);
  int count = leadingDigits(word);
  if (count == 0) return nullptr;
  uint32_t value = digitsValue(word, count);
  const char* p = digits + count;
  static_assert(wordSize + 1 <= std::numeric_limits<int32_t>::digits10, "a word of digits and one more fit");
  if (count == static_cast<int>(wordSize) && static_cast<unsigned char>(*p - '0') < 10)
    value = value * 10 + static_cast<uint32_t>(*p++ - '0');
  if (*p != '\t') return nullptr;
  uin = static_cast<int32_t>(value);
  notify = *line == 'o';
  return p;
}

// Appends bytes that hold no NUL: copied straight into the text's buffer,
// with no scan for the NUL that Append looks for. False when there is no
// memory for them (the Be API's text then gives no buffer).
bool appendText(BString& text, const char* bytes, int32_t length) {
  if (length == 0) return true;
  const int32_t start = text.Length();
  char* buffer = text.LockBuffer(start + length);
  if (!buffer) return false;
  copyBytes(buffer + start, bytes, length);
  text.UnlockBuffer(start + length);
  return true;
}

// Stores the contact of the line at line, which lies in a ScanBuffer and
// whose text ends at its first line feed or NUL: an empty text holds no
// contact. The UIN field runs up to the first tab and the nickname is the
// rest with every further tab removed; a line without a tab is all UIN field.
// Counts a stored contact in counter and returns where the text ends, or
// null when the nickname could not be held.
const char* storeLine(const char* line, int& counter) {
  int32_t uin = 0;
  int32_t notify = 0;
  const char* tab = plainField(line, uin, notify);
  if (!tab) {
    tab = nextStop(line);
    if (tab == line && *tab != '\t') return tab;
    uin = fieldUin(line, tab, notify);
  }
  ++counter;
  person& contact = addContact();
  contact.uin = uin;
  contact.notify = notify;
  if (*tab != '\t') return tab;
  for (const char* from = tab + 1;; from = tab + 1) {
    tab = nextStop(from);
    if (!appendText(contact.name, from, static_cast<int32_t>(tab - from))) return nullptr;
    if (*tab != '\t') return tab;
  }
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

// Adds the bytes of a line that crosses the edge of a piece to the part
// already met. Its text ends at its first NUL: once one is met, the bytes up
// to the line feed are passed over. False when the line is too long to hold
// (or there is no memory for it: the Be API's text is then left as it was).
bool carryLine(BString& line, bool& ended, const char* bytes, int32_t length) {
  if (ended) return true;
  int32_t text = static_cast<int32_t>(strnlen(bytes, static_cast<size_t>(length)));
  ended = text < length;
  if (!appendFits(line, text)) return false;
  const int32_t before = line.Length();
  line.Append(bytes, text);
  return line.Length() == before + text;
}

// Stores a line gathered across pieces, parsed from a copy in a ScanBuffer:
// the text's own buffer has no room after it. False as for storeLine.
bool storeCarried(const BString& line, ScanBuffer& gathered, int& counter) {
  gathered.holdText(line.String(), line.Length());
  return storeLine(gathered.data(), counter) != nullptr;
}

// Reads the list a piece at a time and stores each line once it is whole,
// so that no more than the table and one piece are held at once. Lines end at
// each line feed; a final line without one is read too, and an empty line
// holds no contact. A line that lies within one piece is read where it lies,
// in one pass over its bytes. The number of contacts, or a negative status
// when the list cannot be read whole.
int readLines(BFile& file) {
  off_t fileSize = 0;
  file.GetSize(&fileSize);
  int counter = 0;
  ScanBuffer piece(listLimits.pieceBytes);
  BString line;         // a line begun in an earlier piece
  ScanBuffer gathered;  // that line once it is whole
  bool begun = false;   // whether there is one
  bool ended = false;   // whether its text met a NUL
  for (bool first = true;; first = false) {
    ssize_t got = file.Read(piece.data(), static_cast<size_t>(piece.size()));
    if (got < 0) return static_cast<int>(got);
    if (got == 0) break;
    const char* start = piece.data();
    const char* stop = start + got;
    if (begun) {
      const char* feed = static_cast<const char*>(std::memchr(start, '\n', static_cast<size_t>(got)));
      const char* part = feed ? feed : stop;
      if (!carryLine(line, ended, start, static_cast<int32_t>(part - start))) return B_NO_MEMORY;
      if (!feed) continue;
      if (!storeCarried(line, gathered, counter)) return B_NO_MEMORY;
      line.SetTo("");
      begun = ended = false;
      start = feed + 1;
    }
    // The lines up to the piece's last line feed are whole, and each fits in
    // a text, as a piece is shorter than the longest line.
    const char* wholeEnd = stop;
    while (wholeEnd > start && wholeEnd[-1] != '\n') --wholeEnd;
    for (const char* end; start < wholeEnd; start = end + 1) {
      end = storeLine(start, counter);
      if (!end) return B_NO_MEMORY;
      if (*end != '\n')  // a NUL ended the text
        end = static_cast<const char*>(std::memchr(end, '\n', static_cast<size_t>(wholeEnd - end)));
    }
    if (!carryLine(line, ended, start, static_cast<int32_t>(stop - start))) return B_NO_MEMORY;
    begun = start < stop;
    if (first) sizeTable(fileSize, static_cast<int32_t>(got), counter);
  }
  if (begun && !storeCarried(line, gathered, counter)) return B_NO_MEMORY;
  return counter;
}

}  // namespace

Outcome getFromGim(int fuin) {
  std::printf("Grabbing Gim-ICQ List for %i\n", fuin);
  BString path = listPath(fuin);
  // Without blocking, so that a FIFO in the list's place never waits for a
  // writer; only a plain file is a list (a directory opens too, and only
  // reading it would fail). The kind is taken from the status itself: IsFile
  // answers false for a status that could not be read.
  BFile gimContact(path.String(), B_READ_ONLY | O_NONBLOCK);
  struct stat st;
  status_t opened = gimContact.InitCheck();
  if (opened == B_OK) opened = gimContact.GetStat(&st);
  if (opened == B_OK && !S_ISREG(st.st_mode)) opened = S_ISDIR(st.st_mode) ? B_IS_A_DIRECTORY : B_BAD_VALUE;
  if (opened != B_OK) return failedWith("Error opening contact list.\n", {path, opened});
  int counter = readLines(gimContact);
  if (counter < 0) return failedWith("Error reading contact list.\n", {path, counter});
  gimContact.Unset();

  // The dots follow the read, so that a read error is reported before any.
  std::printf("Reading list");
  printDots(counter);
  closeList();
  std::printf(" Done\n\nRead %i contacts from Gim-ICQ : %i\n\n\n", counter, fuin);
  return {};
}
