// Writes the contact table out as a Gim-ICQ list.
//
// The old list is never opened for writing: the new one is built in a file
// of its own beside it, synced, and only then renamed over it, so that a run
// that fails part way leaves the old list as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "contacts/contacts.h"
#include "gim/gim.h"
#include "gim/list_file.h"
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Node.h>
#include <TypeConstants.h>

namespace {

// Lines are gathered and written in pieces of about this size.
constexpr int32_t batchSize = 64 * 1024;

// Tries for a name of the new file that no other file holds.
constexpr int nameTries = 100;

// The new list, while it is being built.
struct NewList {
  BString path;
  BFile file;
};

// Creates the new file in the list's directory under a name that cannot be
// the old list's or another run's: the process id tells runs apart, and a
// leftover of a killed run with the same id is passed over.
bool createNewList(int tuin, mode_t permissions, NewList& made) {
  for (int attempt = 0; attempt < nameTries; ++attempt) {
    made.path.SetTo(gimDirectory);
    made.path << "/.user-" << tuin << ".rosterhop-" << static_cast<int>(getpid()) << "-" << attempt;
    // Made under a umask that also keeps out everyone the old list's bits
    // keep out, so the new file is never open to more than the old list was.
    mode_t keptOut = ~permissions & 0777;
    mode_t previous = umask(keptOut);
    umask(previous | keptOut);
    status_t status = made.file.SetTo(made.path.String(), B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
    umask(previous);
    if (status == B_OK) return true;
    if (status != B_FILE_EXISTS) return false;
  }
  return false;
}

// What the new file takes from the old list: its permission bits and, where
// the system allows, its owner and group, so that a private list stays
// private. The old list is looked at before the new file is made, which is
// created with no wider bits than these, so nobody can open it in between.
struct OldList {
  bool exists = false;
  mode_t permissions = 0666;  // no old list: the usual mode of a new file
  bool hasOwner = false;
  bool hasGroup = false;
  uid_t owner = 0;
  gid_t group = 0;
};

// False when the old list is there but cannot be looked at: it is then not
// replaced at all, rather than by a list whose bits nobody chose.
bool lookAtOldList(const BString& oldPath, OldList& old) {
  // Opened as a file, so through a link: a list that is a link to a private
  // file is as private as that file (a node would be the link itself). A
  // FIFO is not waited for.
  BFile node(oldPath.String(), B_READ_ONLY | O_NONBLOCK);
  if (node.InitCheck() == B_ENTRY_NOT_FOUND) return true;
  if (node.InitCheck() != B_OK || node.GetPermissions(&old.permissions) != B_OK) return false;
  old.exists = true;
  old.hasOwner = node.GetOwner(&old.owner) == B_OK;
  old.hasGroup = node.GetGroup(&old.group) == B_OK;
  return true;
}

// A list that did not exist leaves the new file as it was created.
bool keepPermissions(const OldList& old, BFile& file) {
  if (!old.exists) return true;
  // Before the bits: a change of owner may clear set-id bits.
  if (old.hasOwner) file.SetOwner(old.owner);
  if (old.hasGroup) file.SetGroup(old.group);
  return file.SetPermissions(old.permissions) == B_OK;
}

// Copies a nickname into a line, a tab or a line feed becoming a space, so
// that a nickname can never add or split a line. The nickname is checked a
// word at a time, and only a word that holds a byte below 11 is looked at
// closer; the last few bytes, short of a word, one at a time.
void copyNickname(char* out, const char* name, int32_t length) {
  memcpy(out, name, static_cast<size_t>(length));
  int32_t at = 0;
  for (; at + static_cast<int32_t>(wordSize) <= length; at += static_cast<int32_t>(wordSize)) {
    if (!bytesBelow11(loadWord(name + at))) continue;
    for (int32_t i = at; i < at + static_cast<int32_t>(wordSize); ++i)
      if (name[i] == '\t' || name[i] == '\n') out[i] = ' ';
  }
  for (; at < length; ++at)
    if (name[at] == '\t' || name[at] == '\n') out[at] = ' ';
}

// Appends the line of one contact, written straight into the buffer.
void appendLine(BString& lines, const person& contact) {
  const int32_t start = lines.Length();
  const int32_t nameLength = contact.name.Length();
  // The flag character, at most 11 characters of UIN, a tab, the nickname
  // and a line feed.
  char* const line = lines.LockBuffer(start + 14 + nameLength) + start;
  char* out = line;
  *out++ = contact.notify == 0 ? 'O' : 'o';
  out = std::to_chars(out, out + 11, contact.uin).ptr;
  *out++ = '\t';
  copyNickname(out, contact.name.String(), nameLength);
  out[nameLength] = '\n';
  lines.UnlockBuffer(start + static_cast<int32_t>(out + nameLength + 1 - line));
}

bool writeAll(BFile& file, BString& lines) {
  ssize_t written = file.Write(lines.String(), static_cast<size_t>(lines.Length()));
  bool whole = written == lines.Length();
  lines.SetTo("");
  return whole;
}

[[noreturn]] void failWriting(NewList& made) {
  std::printf("Error writing contact list.\n");
  made.file.Unset();
  BEntry(made.path.String()).Remove();
  std::exit(EXIT_FAILURE);
}

}  // namespace

void writeToGim(int tuin) {
  std::printf("Initialising writing of Gim-ICQ List for %i\n", tuin);
  BString path = listPath(tuin);
  OldList old;
  NewList made;
  if (!lookAtOldList(path, old) || !createNewList(tuin, old.permissions, made)) {
    std::printf("Error opening contact list for read / write.\n");
    std::exit(EXIT_FAILURE);
  }
  // Before any contact is in it.
  if (!keepPermissions(old, made.file)) failWriting(made);

  std::printf("Writing list");
  int counter = 0;
  int dotted = 0;  // the contacts whose dot is printed: all that are in a write
  BString lines;
  for (size_t index = 0; index < list.size() && !isEndRecord(index); ++index) {
    appendLine(lines, list[index]);
    ++counter;
    if (lines.Length() < batchSize) continue;
    printDots(counter - dotted);
    dotted = counter;
    if (!writeAll(made.file, lines)) failWriting(made);
  }
  printDots(counter - dotted);
  if (lines.Length() > 0 && !writeAll(made.file, lines)) failWriting(made);
  if (made.file.Sync() != B_OK) failWriting(made);
  made.file.Unset();
  if (BEntry(made.path.String()).Rename(path.String(), true) != B_OK) failWriting(made);
  // The list is in place by now; syncing its directory only makes the rename
  // last through a crash, so a failure here changes nothing for the user.
  BDirectory(gimDirectory).Sync();

  std::printf(" Done\n\nWrote %i contacts to Gim-ICQ UIN: %i\n", counter, tuin);
}
