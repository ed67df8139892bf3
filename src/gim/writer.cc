// Writes the contact table out as a Gim-ICQ list.
//
// The old list is never opened for writing: the new one is built in a file
// of its own beside it, synced, and only then renamed over it, so that a run
// that fails part way leaves the old list as it was.
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "contacts/contacts.h"
#include "gim/format.h"
#include "gim/gim.h"
#include "gim/line_scan.h"
#include "platform/system.h"
#include "run/failure.h"
#include "run/progress.h"
#include "run/run_files.h"
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Node.h>
#include <Path.h>
#include <fs_attr.h>

namespace {

// Where the list lies: its directory, its name there and its path. A list
// that is a symbolic link is replaced where the link leads, the link kept.
struct ListPlace {
  BString directory;
  BString leaf;
  BString path;
};

// A failure when the list is a link that leads nowhere, or to anything but a
// plain file: nothing is then made anywhere.
status_t placeList(const BString& listPath, ListPlace& place) {
  place.directory.SetTo(gimDirectory);
  place.leaf.SetTo(listPath.String() + place.directory.Length() + 1);
  place.path = listPath;
  if (!BEntry(listPath.String()).IsSymLink()) return B_OK;
  BEntry target(listPath.String(), true);
  BPath resolved;
  BPath parent;
  status_t status = target.InitCheck();
  if (status == B_OK && !target.Exists()) status = B_ENTRY_NOT_FOUND;
  if (status == B_OK && !target.IsFile()) status = target.IsDirectory() ? B_IS_A_DIRECTORY : B_BAD_VALUE;
  if (status == B_OK) status = target.GetPath(&resolved);
  if (status == B_OK) status = resolved.GetParent(&parent);
  if (status != B_OK) return status;
  place.directory.SetTo(parent.Path());
  place.leaf.SetTo(resolved.Leaf());
  place.path.SetTo(resolved.Path());
  return B_OK;
}

// What the new file takes from the old list: its permission bits, its
// attributes and, where the system allows, its owner and group, so that a
// private list stays private. The old list is looked at before the new file
// is made, which is created with no wider bits than these, so nobody can
// open it in between; it stays open, for its attributes.
struct OldList {
  BFile node;
  bool exists = false;
  mode_t permissions = 0666;  // no old list: the usual mode of a new file
  uid_t owner = 0;
  gid_t group = 0;
  dev_t device = 0;  // which file it is: the one the new list replaces
  ino_t inode = 0;
};

// A failure when the old list is there but cannot be looked at, or is no
// plain file: it is then not replaced at all, rather than by a list whose
// bits nobody chose.
status_t lookAtOldList(const BString& oldPath, OldList& old) {
  // Not waiting for a FIFO.
  old.node.SetTo(oldPath.String(), B_READ_ONLY | O_NONBLOCK);
  if (old.node.InitCheck() == B_ENTRY_NOT_FOUND) return B_OK;
  if (old.node.InitCheck() != B_OK) return old.node.InitCheck();
  // One look for all: each of GetPermissions, GetOwner and GetGroup looks
  // again, and one that failed alone would hand the list to whoever runs
  // the tool.
  struct stat st;
  if (status_t status = old.node.GetStat(&st); status != B_OK) return status;
  if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? B_IS_A_DIRECTORY : B_BAD_VALUE;
  old.exists = true;
  old.permissions = st.st_mode & 07777;
  old.owner = st.st_uid;
  old.group = st.st_gid;
  old.device = st.st_dev;
  old.inode = st.st_ino;
  return B_OK;
}

// Copies every attribute of the old list, at oldPath, to the new file. A
// volume without attributes has none to copy; any other failure stops the
// write, since the new list would lose what the old one carried.
status_t copyAttributes(BFile& from, const BString& oldPath, BFile& to) {
  char name[B_ATTR_NAME_LENGTH];
  std::vector<char> data;
  for (bool first = true;; first = false) {
    status_t status = from.GetNextAttrName(name);
    if (status == B_ENTRY_NOT_FOUND) return B_OK;
    // The listing answers a volume without attributes as it answers some
    // failures: the volume tells which.
    if (status != B_OK && first && platform::volumeHoldsAttributes(oldPath.String()) == B_NOT_SUPPORTED)
      return B_OK;
    if (status != B_OK) return status;
    attr_info info;
    if ((status = from.GetAttrInfo(name, &info)) != B_OK) return status;
    // Never without room: the Be API takes no buffer at all for no bytes.
    const size_t size = static_cast<size_t>(info.size);
    data.resize(std::max<size_t>(size, 1));
    ssize_t got = from.ReadAttr(name, info.type, 0, data.data(), size);
    if (got < 0) return static_cast<status_t>(got);
    ssize_t put = to.WriteAttr(name, info.type, 0, data.data(), static_cast<size_t>(got));
    if (put < 0) return static_cast<status_t>(put);
    if (got != info.size || put != got) return B_ERROR;
  }
}

// Before any contact is in the new file: its attributes, owner, group and
// bits from the old list; a list that did not exist leaves it as it was
// created.
status_t takeOver(OldList& old, const BString& oldPath, BFile& file) {
  if (!old.exists) return B_OK;
  if (status_t status = copyAttributes(old.node, oldPath, file); status != B_OK) return status;
  old.node.Unset();
  // Before the bits: a change of owner may clear set-id bits.
  file.SetOwner(old.owner);
  file.SetGroup(old.group);
  return file.SetPermissions(old.permissions);
}

// Whether the old list is still the file at path: the new list replaces
// the file that was looked at, never one put there since.
status_t stillTheOldList(const OldList& old, const BString& path) {
  if (!old.exists) return B_OK;
  struct stat st;
  status_t status = BEntry(path.String()).GetStat(&st);
  if (status == B_OK && (st.st_dev != old.device || st.st_ino != old.inode)) status = B_BUSY;
  return status;
}

// The longest flag, UIN and tab a line starts with, and its line feed.
constexpr int32_t longestFrame = static_cast<int32_t>(sizeof "O-2147483648\t\n") - 1;

// Whether the line of contact, its line feed included, fits in a text.
bool lineFits(const person& contact) {
  if (contact.name.Length() <= listLimits.lineBytes - longestFrame) return true;
  BString frame;
  frame << "O" << contact.uin << "\t\n";
  return contact.name.Length() <= listLimits.lineBytes - frame.Length();
}

// Whether any of the length bytes at text is below 11, a word at a time:
// most nicknames hold no tab or line feed and need no closer look. The part
// short of a word at the end is looked at as the word that ends the text.
bool holdsByteBelow11(const char* text, int32_t length) {
  const int32_t word = static_cast<int32_t>(wordSize);
  if (length < word) {
    for (int32_t at = 0; at < length; ++at)
      if (static_cast<unsigned char>(text[at]) < 11) return true;
    return false;
  }
  // The first word and the last, which overlap for up to 16 bytes, the
  // usual nickname; a longer one has words in between.
  uint64_t marks = bytesBelow11(loadWord(text)) | bytesBelow11(loadWord(text + length - word));
  for (int32_t at = word; at + word < length; at += word) marks |= bytesBelow11(loadWord(text + at));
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
// overwrite, so out must have room for uinStoreBytes.
char* putUin(char* out, int32_t uin) {
  if (uin <= 0) return std::to_chars(out, out + uinStoreBytes, uin).ptr;
  auto value = static_cast<uint32_t>(uin);
  constexpr uint64_t zeros = 0x3030303030303030ull;
  static_assert(2 + wordSize <= uinStoreBytes, "two digits and a word fit in putUin's room");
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

// Writes the line of one contact at out, which has room for longestFrame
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

// Writes the length bytes at bytes. A write may put fewer bytes than asked;
// the rest goes in the next, which tells why it failed if it does.
status_t writeAll(BFile& file, const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t put = file.Write(bytes, length);
    if (put < 0) return static_cast<status_t>(put);
    if (put == 0) return B_ERROR;
    bytes += put;
    length -= static_cast<size_t>(put);
  }
  return B_OK;
}

// The new file is not the list: it goes.
[[noreturn]] void failWriting(RunFile& made, const BString& path, status_t status) {
  made.Remove();
  stopRun("Error writing contact list.\n", path.String(), status);
}

// Until the rename the old list is whole and the new file is all there is
// to undo.
void stopIfInterrupted(RunFile& made) {
  if (!platform::interrupted()) return;
  made.Remove();
  endRun(EXIT_FAILURE);
}

}  // namespace

void writeToGim(int tuin) {
  std::printf("Initialising writing of Gim-ICQ List for %i\n", tuin);
  BString path = listPath(tuin);
  ListPlace place;
  OldList old;
  status_t status = placeList(path, place);
  if (status == B_OK) status = lookAtOldList(place.path, old);
  if (status != B_OK) stopRun("Error opening contact list for read / write.\n", path.String(), status);
  // The list's directory, where the new file is made and removed by name; a
  // failure to open it or to make the file there is the directory's.
  BDirectory directory(place.directory.String());
  RunFiles files(directory, place.directory, place.leaf.String());
  RunFile made;
  status = directory.InitCheck();
  // Writable by its owner until the old list's attributes are copied:
  // attributes of a file whose bits forbid writing cannot be written, even
  // through a descriptor open for writing.
  if (status == B_OK) status = files.Start(made, old.permissions | S_IWUSR);
  if (status != B_OK) stopRun("Error opening contact list for read / write.\n", place.directory.String(), status);
  if ((status = takeOver(old, place.path, made.File())) != B_OK) failWriting(made, path, status);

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
  // buffer with room for the batch and one more line of a usual length; a
  // line longer than that gets a buffer of its own size. The buffer is left
  // unfilled, so a short list touches only the pages its lines take.
  size_t capacity = listLimits.batchBytes + 256;
  std::unique_ptr<char[]> batch(new char[capacity]);
  size_t used = 0;
  auto writeBatch = [&] {
    stopIfInterrupted(made);
    printDotsSoFar();
    if ((status = writeAll(made.File(), batch.get(), used)) != B_OK) failWriting(made, path, status);
    used = 0;
  };
  forEachContact([&](const person& contact) {
    // No line is ever dropped: one too long to hold stops the run.
    if (!lineFits(contact)) {
      printDotsSoFar();
      failWriting(made, path, B_NO_MEMORY);
    }
    const size_t longest = static_cast<size_t>(contact.name.Length()) + longestFrame;
    if (capacity - used < longest) {
      if (used > 0) writeBatch();
      if (capacity < longest) batch.reset(new char[capacity = longest]);
    }
    used += putLine(batch.get() + used, contact);
    ++counter;
    if (used >= listLimits.batchBytes) writeBatch();
  });
  writeBatch();
  if ((status = made.File().Sync()) != B_OK) failWriting(made, path, status);
  made.File().Unset();
  stopIfInterrupted(made);
  if ((status = stillTheOldList(old, place.path)) != B_OK) failWriting(made, path, status);
  if ((status = made.Replace(place.path.String())) != B_OK) failWriting(made, path, status);
  // The list is in place by now; syncing its directory and its volume only
  // makes the rename and the list last through a crash, so a failure here
  // changes nothing for the user.
  directory.Sync();
  platform::syncVolume(place.directory.String());

  std::printf(" Done\n\nWrote %i contacts to Gim-ICQ UIN: %i\n", counter, tuin);
}
