// Writes the contact table out as a Gim-ICQ list: the list is replaced
// whole, or not at all.
#include <charconv>
#include <cstdio>
#include <memory>

#include "contacts/contacts.h"
#include "gim/format.h"
#include "gim/gim.h"
#include "gim/limits.h"
#include "gim/line_scan.h"
#include "platform/system.h"
#include "run/outcome.h"
#include "run/progress.h"
#include "run/replacement.h"

namespace {

// The longest flag, UIN and tab a line starts with, and its line feed.
constexpr int32_t longestFrame = static_cast<int32_t>(sizeof "O-2147483648\t\n") - 1;

// Whether the line of contact, its line feed included, fits in a BString.
bool lineFits(const person& contact) {
  if (contact.name.Length() <= listLimits.lineBytes - longestFrame) return true;
  BString frame;
  frame << "O" << contact.uin << "\t\n";
  return contact.name.Length() <= listLimits.lineBytes - frame.Length();
}

// Whether any of the length bytes at bytes is below 11, a word at a time:
// most nicknames hold no tab or line feed, and need no byte-by-byte pass.
// The bytes short of a word at the end are read as the last word of all.
bool holdsByteBelow11(const char* bytes, int32_t length) {
  const int32_t word = static_cast<int32_t>(wordSize);
  if (length < word) {
    for (int32_t at = 0; at < length; ++at)
      if (static_cast<unsigned char>(bytes[at]) < 11) return true;
    return false;
  }
  // The first word and the last, which overlap for up to 16 bytes, the
  // usual nickname; a longer one has words in between.
  uint64_t marks = bytesBelow11(loadWord(bytes)) | bytesBelow11(loadWord(bytes + length - word));
  for (int32_t at = word; at + word < length; at += word) marks |= bytesBelow11(loadWord(bytes + at));
  return marks != 0;
}

// Copies a nickname into a line, a tab or a line feed becoming a space, so
// that a nickname can never add or split a line.
void copyNickname(char* out, const char* name, int32_t length) {
  copyBytes(out, name, length);
  if (!holdsByteBelow11(name, length)) return;
  for (int32_t at = 0; at < length; ++at)
    if (name[at] == '\t' || name[at] == '\n') out[at] = ' ';
}

// The bytes putUin may store from where it starts: all of the longest UIN.
constexpr int32_t uinStoreBytes = static_cast<int32_t>(sizeof "-2147483648") - 1;

// Writes uin in decimal at out and gives the end of its digits. A positive
// UIN, the usual kind, is made eight digits at a time in a word; the up to
// seven bytes stored after its digits are left for the rest of the line to
// overwrite, so the buffer at out must hold uinStoreBytes.
char* putUin(char* out, int32_t uin) {
  if (uin <= 0) return std::to_chars(out, out + uinStoreBytes, uin).ptr;
  auto value = static_cast<uint32_t>(uin);
  constexpr uint64_t zeros = 0x3030303030303030ull;
  static_assert(2 + wordSize <= uinStoreBytes, "two digits and a word fit in what putUin may store");
  if (value >= 100000000) {  // nine or ten digits: the first one or two, then eight
    out = std::to_chars(out, out + 2, value / 100000000).ptr;
    storeWord(out, eightDigits(value % 100000000) + zeros);
    return out + wordSize;
  }
  // The leading zeros of eight digits are skipped: the first digit that is
  // not 0 is the lowest byte that is not.
  uint64_t digits = eightDigits(value);
  int skipped = firstMarked(digits);
  storeWord(out, (digits + zeros) >> (8 * skipped));
  return out + wordSize - skipped;
}

// Writes the line of one contact at out, whose buffer holds longestFrame
// bytes and the nickname, and gives its length.
size_t putLine(char* out, const person& contact) {
  static_assert(1 + uinStoreBytes + 2 <= longestFrame,
                "a frame holds the flag, putUin's stores, the tab and the line feed");
  char* end = out;
  *end++ = contact.notify == 0 ? 'O' : 'o';
  end = putUin(end, contact.uin);
  *end++ = '\t';
  const int32_t nameLength = contact.name.Length();
  copyNickname(end, contact.name.String(), nameLength);
  end += nameLength;
  *end++ = '\n';
  return static_cast<size_t>(end - out);
}

}  // namespace

Outcome writeToGim(int tuin) {
  std::printf("Initialising writing of Gim-ICQ List for %i\n", tuin);
  FileReplacement list;
  if (Failure failure = list.Open(listPath(tuin)))
    return failedWith("Error opening contact list for read / write.\n", failure);
  if (Failure failure = list.TakeOver()) return failedWith("Error writing contact list.\n", failure);

  std::printf("Writing list");
  int counter = 0;
  // Dots go out in blocks, each before anything that may fail, so the
  // output is the same as with a dot printed for each contact.
  int dotted = 0;
  auto printDotsSoFar = [&] {
    printDots(counter - dotted);
    dotted = counter;
  };
  // The lines of a batch are written in place, one after another, into a
  // buffer that holds the batch and one more line of a usual length; a
  // line longer than that gets a buffer of its own size. The buffer is left
  // unfilled, so a short list touches only the pages its lines take.
  size_t capacity = listLimits.batchBytes + 256;
  std::unique_ptr<char[]> batch(new char[capacity]);
  size_t used = 0;
  auto writeBatch = [&]() -> Failure {
    // Between writes no line is half written, and the old list is whole.
    if (platform::interrupted()) return {{}, B_INTERRUPTED};
    printDotsSoFar();
    Failure failure = list.Write(batch.get(), used);
    used = 0;
    return failure;
  };
  Failure failure;
  forEachContact([&](const person& contact) {
    // No line is ever dropped: one too long to hold stops the run.
    if (!lineFits(contact)) {
      printDotsSoFar();
      failure = {list.Path(), B_NO_MEMORY};
      return false;
    }
    const size_t longest = static_cast<size_t>(contact.name.Length()) + longestFrame;
    if (capacity - used < longest) {
      if (used > 0 && (failure = writeBatch())) return false;
      if (capacity < longest) batch.reset(new char[capacity = longest]);
    }
    used += putLine(batch.get() + used, contact);
    ++counter;
    if (used >= listLimits.batchBytes) failure = writeBatch();
    return !failure;
  });
  if (!failure) failure = writeBatch();
  if (!failure) failure = list.Commit();
  if (failure) return failedWith("Error writing contact list.\n", failure);
  // The new list is in place, but may not last through a power cut unless
  // the sync succeeds: a sync that fails is a failure, said on standard
  // error alone.
  const Failure unsynced = list.Sync();

  std::printf(" Done\n\nWrote %i contacts to Gim-ICQ UIN: %i\n", counter, tuin);
  if (unsynced) return {Outcome::Failed, unsynced};
  return {};
}
