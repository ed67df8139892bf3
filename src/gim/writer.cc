#include <charconv>
#include <cstdio>
#include <memory>

#include "contacts/contacts.h"
#include "gim/format.h"
#include "gim/gim.h"
#include "gim/limits.h"
#include "platform/system.h"
#include "run/outcome.h"
#include "run/progress.h"
#include "run/replacement.h"

namespace {

// The longest flag, UIN and tab a line starts with, and its line feed.
constexpr int32_t longestFrame = static_cast<int32_t>(sizeof "O-2147483648\t\n") - 1;

bool lineFits(const person& contact) {
  if (contact.name.Length() <= listLimits.lineBytes - longestFrame) return true;
  BString frame;
  frame << "O" << contact.uin << "\t\n";
  return contact.name.Length() <= listLimits.lineBytes - frame.Length();
}

// The length of the line written at out, which has room for longestFrame and
// the nickname. A tab or line feed in a nickname becomes a space, so that a
// nickname never splits a line.
size_t putLine(char* out, const person& contact) {
  char* end = out;
  *end++ = contact.notify == 0 ? 'O' : 'o';
  end = std::to_chars(end, out + longestFrame, contact.uin).ptr;
  *end++ = '\t';
  const char* name = contact.name.String();
  for (int32_t at = 0; at < contact.name.Length(); ++at) *end++ = name[at] == '\t' || name[at] == '\n' ? ' ' : name[at];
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
  // Dots go out in blocks, each before anything that may fail, so the output is
  // as with a dot for each contact.
  int dotted = 0;
  auto printDotsSoFar = [&] {
    printDots(counter - dotted);
    dotted = counter;
  };
  // Room for a batch and one more usual line; a longer one gets its own size.
  // Left unfilled, so that a short list touches only the pages its lines take.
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
  // The list is in place; a sync that fails is said on standard error alone.
  const Failure unsynced = list.Sync();

  std::printf(" Done\n\nWrote %i contacts to Gim-ICQ UIN: %i\n", counter, tuin);
  if (unsynced) return {Outcome::Failed, unsynced};
  return {};
}
