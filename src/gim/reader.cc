// Reads a Gim-ICQ list a chunk at a time, each line stored once whole, so that
// the memory stays close to that of the table alone.
#include <File.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/contacts.h"
#include "gim/format.h"
#include "gim/gim.h"
#include "gim/limits.h"
#include "run/outcome.h"
#include "run/progress.h"

namespace {

// A lowercase "o" anywhere turns the alert on; the first "o" or "O" is the
// flag, not part of the UIN.
int32_t fieldUin(std::string_view field, int32_t& notify) {
  notify = field.find('o') != std::string_view::npos;
  std::string uin(field);
  const size_t flag = uin.find_first_of("oO");
  if (flag != std::string::npos) uin.erase(flag, 1);
  return convertUin(uin.c_str());
}

// Stores the contact of a line without its line feed: a NUL ends its text, an
// empty text holds none, the UIN field runs to the first tab, and the nickname
// is the rest less its tabs. False when the line is too long to hold.
bool storeLine(const char* line, const char* end, int& counter) {
  if (const void* nul = std::memchr(line, '\0', static_cast<size_t>(end - line))) end = static_cast<const char*>(nul);
  if (end - line >= static_cast<ptrdiff_t>(listLimits.lineBytes)) return false;
  if (line == end) return true;
  const void* tab = std::memchr(line, '\t', static_cast<size_t>(end - line));
  const char* fieldEnd = tab ? static_cast<const char*>(tab) : end;
  ++counter;
  person& contact = addContact();
  contact.uin = fieldUin(std::string_view(line, static_cast<size_t>(fieldEnd - line)), contact.notify);
  if (end - fieldEnd <= 1) return true;
  char* name = contact.name.LockBuffer(static_cast<int32_t>(end - fieldEnd - 1));
  if (!name) return false;
  char* nameEnd = std::remove_copy(fieldEnd + 1, end, name, '\t');
  *nameEnd = '\0';  // so that a nickname of tabs alone unlocks empty
  contact.name.UnlockBuffer(static_cast<int32_t>(nameEnd - name));
  return true;
}

// Sized from the first chunk's lines, so that a large table is not copied
// (and held twice) as it grows; capped, so that a huge or sparse file cannot
// ask for more memory than any machine has. Real lines take at least 8 bytes
// (flag, five digits, tab, line feed), which bounds a guess from short ones.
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

// The number of contacts, or a negative status: B_NO_MEMORY for a line too
// long to hold. A line a chunk cuts is moved to the front for the next read;
// since a NUL ends a line's text, only its bytes up to the first NUL are kept.
int readLines(BFile& file) {
  off_t fileSize = 0;
  file.GetSize(&fileSize);
  int counter = 0;
  std::vector<char> buffer;
  size_t held = 0;  // the bytes of a line begun in an earlier chunk
  for (bool first = true;; first = false) {
    // At least as many bytes as are held, so that a long line is scanned a
    // bounded number of times.
    const size_t wanted = std::max(held, listLimits.chunkBytes);
    buffer.resize(held + wanted);
    ssize_t got = file.Read(buffer.data() + held, wanted);
    if (got < 0) return static_cast<int>(got);
    if (got == 0) break;
    const char* start = buffer.data();
    const char* stop = start + held + got;
    for (const char* end; (end = static_cast<const char*>(std::memchr(start, '\n', static_cast<size_t>(stop - start))));
         start = end + 1)
      if (!storeLine(start, end, counter)) return B_NO_MEMORY;
    const char* nul = static_cast<const char*>(std::memchr(start, '\0', static_cast<size_t>(stop - start)));
    // A line too long to hold stops the run before it takes more memory.
    if ((nul ? nul : stop) - start >= static_cast<ptrdiff_t>(listLimits.lineBytes)) return B_NO_MEMORY;
    held = static_cast<size_t>((nul ? nul + 1 : stop) - start);
    std::memmove(buffer.data(), start, held);
    if (first) sizeTable(fileSize, static_cast<size_t>(got), counter);
  }
  return storeLine(buffer.data(), buffer.data() + held, counter) ? counter : B_NO_MEMORY;
}

}  // namespace

Outcome getFromGim(int fuin) {
  std::printf("Grabbing Gim-ICQ List for %i\n", fuin);
  BString path = listPath(fuin);
  // Without blocking, so that a FIFO in the list's place never waits for a
  // writer. The kind comes from one stat: IsFile is false for a failed one.
  BFile gimContact(path.String(), B_READ_ONLY | O_NONBLOCK);
  struct stat st;
  Failure opened(path, gimContact.InitCheck());
  if (!opened) opened.status = gimContact.GetStat(&st);
  if (!opened && !S_ISREG(st.st_mode)) {
    opened.status = B_BAD_VALUE;
    opened.reason = "is not a regular file";
  }
  if (opened) return failedWith("Error opening contact list.\n", opened);
  int counter = readLines(gimContact);
  if (counter < 0) return failedWith("Error reading contact list.\n", {path, counter});
  gimContact.Unset();

  // After the read, so that a read error is reported before any dot.
  std::printf("Reading list");
  printDots(counter);
  closeList();
  std::printf(" Done\n\nRead %i contacts from Gim-ICQ : %i\n\n\n", counter, fuin);
  return {};
}
