// Reads a Gim-ICQ list into the contact table.
//
// The file is read a chunk at a time and each line is stored as soon as it is
// whole, so the work stays linear in the size of the list and the memory
// close to that of the table alone.
#include <File.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/contacts.h"
#include "gim/format.h"
#include "gim/gim.h"
#include "gim/limits.h"
#include "gim/line_scan.h"
#include "run/outcome.h"
#include "run/progress.h"

namespace {

// The UIN of a UIN field and whether it turns the alert on. A lowercase "o"
// anywhere turns it on; the first "o" or "O", whichever comes first, is the
// flag character and is not part of the UIN.
int32_t fieldUin(std::string_view field, int32_t& notify) {
  notify = field.find('o') != std::string_view::npos;
  std::string uin(field);
  const size_t flag = uin.find_first_of("oO");
  if (flag != std::string::npos) uin.erase(flag, 1);
  return convertUin(uin.c_str());
}

// Whether the line from start to end, with its line feed, fits in a
// BString: a line too long to hold stops the run rather than being lost.
bool lineFits(const char* start, const char* end) { return end - start < static_cast<ptrdiff_t>(listLimits.lineBytes); }

// The first tab, line feed or NUL at or after p: what ends a field of a line
// (the UIN field, or one part of a nickname).
// Its last load reaches past that byte, up to scanSlack bytes.
const char* nextStop(const char* p) {
  for (;;) {
    uint64_t marks = bytesBelow11(loadWord(p));
    if (!marks) {
      p += wordSize;
      continue;
    }
    p += firstMarked(marks);
    if (*p == '\t' || *p == '\n' || *p == '\0') return p;
    ++p;  // another control byte, which belongs to the field
  }
}

// The line as the writer makes it: a flag character, one to nine digits
// (nine never pass the 32-bit range) and a tab. Gives the tab's place, the
// UIN and the alert, or null for any other line. The digits are read a word
// at a time, reaching up to scanSlack bytes past the line's end.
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

// Appends length bytes that hold no NUL to string, copied into its buffer:
// the scan has found where they end, and Append would search them for a NUL
// again. False when there is no memory for them (the Be API's BString then
// gives no buffer and stays as it was).
bool appendBytes(BString& string, const char* bytes, int32_t length) {
  if (length == 0) return true;
  const int32_t start = string.Length();
  char* buffer = string.LockBuffer(start + length);
  if (!buffer) return false;
  std::memcpy(buffer + start, bytes, static_cast<size_t>(length));
  string.UnlockBuffer(start + length);
  return true;
}

// Stores the contact of the line at line, which ends at its first line feed
// or NUL and has scanSlack bytes in its buffer after that end; an empty line
// holds no contact. The UIN field runs up to the first tab and the nickname
// is the rest with every further tab removed; a line without a tab is all
// UIN field. Counts a stored contact in counter and returns where the line
// ends, or null when the nickname could not be held.
const char* storeLine(const char* line, int& counter) {
  int32_t uin = 0;
  int32_t notify = 0;
  const char* tab = plainField(line, uin, notify);
  if (!tab) {
    tab = nextStop(line);
    if (tab == line && *tab != '\t') return tab;
    uin = fieldUin(std::string_view(line, static_cast<size_t>(tab - line)), notify);
  }
  ++counter;
  person& contact = addContact();
  contact.uin = uin;
  contact.notify = notify;
  while (*tab == '\t') {
    const char* from = tab + 1;
    tab = nextStop(from);
    // The buffer may hold a line longer than a BString can: such a line
    // stops the run before its length could overflow the string's.
    if (tab - from >= listLimits.lineBytes - contact.name.Length()) return nullptr;
    if (!appendBytes(contact.name, from, static_cast<int32_t>(tab - from))) return nullptr;
  }
  return tab;
}

// Reserves records in the table for the whole list, judged from the lines of
// its first chunk, so that a large table is not copied (and held twice) as it
// grows. A guess is never taken for more than a set number of records, so
// that a huge or sparse file cannot ask for more memory than any machine has.
// Real lines are at least 8 bytes long (flag, five digits, tab, line
// feed), which bounds a guess made from unusually short first lines.
void sizeTable(off_t fileSize, size_t chunkBytes, int contacts) {
  if (fileSize <= static_cast<off_t>(chunkBytes)) return;
  double perByte = static_cast<double>(contacts) / static_cast<double>(chunkBytes);
  double expected = perByte * static_cast<double>(fileSize) * 1.125;
  try {
    list.reserve(static_cast<size_t>(std::min({expected, fileSize / 8.0, listLimits.reservedRecords})) + 1);
  } catch (const std::bad_alloc&) {
    // Only a hint: the table grows as the lines come instead.
  }
}

// Reads the list a chunk at a time into one buffer and stores each line once
// it is whole, so that no more than the table and about one chunk are held at
// once. Lines end at each line feed; a final line without one is read too.
// The start of a line that a chunk cuts is moved to the front of the buffer
// and the next chunk is read after it; since a NUL ends a nickname, only the
// start's bytes up to and with its first NUL are kept. The number of
// contacts, or a negative status when the list cannot be read whole, and
// B_NO_MEMORY for a line too long to hold.
int readLines(BFile& file) {
  off_t fileSize = 0;
  file.GetSize(&fileSize);
  int counter = 0;
  std::vector<char> buffer;
  size_t held = 0;  // the bytes of a line begun in an earlier chunk
  for (bool first = true;; first = false) {
    // A read takes at least as many bytes as are held, so that the bytes of a
    // line longer than a chunk are scanned a bounded number of times.
    const size_t wanted = std::max(held, listLimits.chunkBytes);
    buffer.resize(held + wanted + scanSlack);
    ssize_t got = file.Read(buffer.data() + held, wanted);
    if (got < 0) return static_cast<int>(got);
    if (got == 0) break;
    const char* start = buffer.data();
    const char* stop = start + held + got;
    // The lines up to the last line feed are whole.
    const char* wholeEnd = stop;
    while (wholeEnd > start && wholeEnd[-1] != '\n') --wholeEnd;
    for (const char* end; start < wholeEnd; start = end + 1) {
      end = storeLine(start, counter);
      if (!end || !lineFits(start, end)) return B_NO_MEMORY;
      // A NUL ended the nickname; the line runs on to its line feed.
      if (*end != '\n') end = static_cast<const char*>(std::memchr(end, '\n', static_cast<size_t>(wholeEnd - end)));
    }
    const char* nul = static_cast<const char*>(std::memchr(start, '\0', static_cast<size_t>(stop - start)));
    if (!lineFits(start, nul ? nul : stop)) return B_NO_MEMORY;
    held = static_cast<size_t>((nul ? nul + 1 : stop) - start);
    std::memmove(buffer.data(), start, held);
    if (first) sizeTable(fileSize, static_cast<size_t>(got), counter);
  }
  if (held == 0) return counter;
  // The final line ends where the file does.
  buffer[held] = '\n';
  const char* end = storeLine(buffer.data(), counter);
  return end && lineFits(buffer.data(), end) ? counter : B_NO_MEMORY;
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
