// Reads a Gim-ICQ list into the contact table.
//
// The file is read a chunk at a time and each line is stored as soon as it is
// whole, so the work stays linear in the size of the list and the memory
// close to that of the table alone.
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
#include <File.h>

namespace {

// The UIN of a UIN field and whether it turns the alert on. A lowercase "o"
// anywhere turns it on; the first "o" or "O", whichever comes first, is the
// flag character and is not part of the UIN.
int32_t fieldUin(std::string_view field, int32_t& notify) {
  notify = field.find('o') != std::string_view::npos;
  std::string uin(field);
  size_t flag = uin.find_first_of("oO");
  if (flag != std::string::npos) uin.erase(flag, 1);
  return convertUin(uin.c_str());
}

// Appends a nickname's bytes with every tab among them removed. False when
// there is no memory for them: the Be API's text is then left as it was.
bool appendNickname(BString& name, std::string_view bytes) {
  for (;;) {
    std::string_view part = bytes.substr(0, bytes.find('\t'));
    const int32_t before = name.Length();
    name.Append(part.data(), static_cast<int32_t>(part.size()));
    if (name.Length() != before + static_cast<int32_t>(part.size())) return false;
    if (part.size() == bytes.size()) return true;
    bytes.remove_prefix(part.size() + 1);
  }
}

// The bytes of a line up to its first NUL, which ends its text.
std::string_view textOf(std::string_view line) { return line.substr(0, line.find('\0')); }

// Whether a line's text leaves room for its line feed in a text: a line
// that does not fit must stop the run rather than be lost.
bool lineFits(std::string_view text) { return text.size() < static_cast<size_t>(listLimits.lineBytes); }

// Stores the contact of one line, its line feed not included: an empty text
// holds no contact. The UIN field runs up to the first tab and the nickname
// is the rest with every further tab removed; a line without a tab is all
// UIN field. Counts a stored contact in counter; false when the line is too
// long to hold or there is no memory for its nickname.
bool storeLine(std::string_view line, int& counter) {
  std::string_view text = textOf(line);
  if (text.empty()) return true;
  if (!lineFits(text)) return false;
  const size_t tab = text.find('\t');
  ++counter;
  person& contact = addContact();
  contact.uin = fieldUin(text.substr(0, tab), contact.notify);
  return tab == std::string_view::npos || appendNickname(contact.name, text.substr(tab + 1));
}

// Makes room in the table for the whole list, judged from the lines of its
// first chunk, so that a large table is not copied (and held twice) as it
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
// and the next chunk is read after it; only its text is kept, up to its
// first NUL. The number of contacts, or a negative status when the list
// cannot be read whole.
int readLines(BFile& file) {
  off_t fileSize = 0;
  file.GetSize(&fileSize);
  int counter = 0;
  std::vector<char> buffer;
  size_t held = 0;  // the bytes of a line begun in an earlier chunk
  for (bool first = true;; first = false) {
    // A read takes at least as many bytes as are held, so that the bytes of a
    // line longer than a chunk are scanned a bounded number of times.
    buffer.resize(held + std::max(held, listLimits.chunkBytes));
    ssize_t got = file.Read(buffer.data() + held, buffer.size() - held);
    if (got < 0) return static_cast<int>(got);
    if (got == 0) break;
    std::string_view bytes(buffer.data(), held + static_cast<size_t>(got));
    size_t start = 0;
    // The held bytes hold no line feed.
    for (size_t feed = bytes.find('\n', held); feed != std::string_view::npos; feed = bytes.find('\n', start)) {
      if (!storeLine(bytes.substr(start, feed - start), counter)) return B_NO_MEMORY;
      start = feed + 1;
    }
    std::string_view rest = bytes.substr(start);
    std::string_view text = textOf(rest);
    if (!lineFits(text)) return B_NO_MEMORY;
    // The NUL that ends the text, where there is one, is kept as its end.
    held = std::min(rest.size(), text.size() + 1);
    std::memmove(buffer.data(), rest.data(), held);
    if (first) sizeTable(fileSize, static_cast<size_t>(got), counter);
  }
  if (!storeLine(std::string_view(buffer.data(), held), counter)) return B_NO_MEMORY;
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
