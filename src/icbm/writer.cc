// Writes the contact table as an ICBM contacts directory.
#include <cstdio>
#include <cstdlib>

#include "contacts/contacts.h"
#include "icbm/format.h"
#include "icbm/icbm.h"
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Node.h>
#include <TypeConstants.h>

namespace {

// What each outcome of a directory creation is reported as.
struct CreationMessage {
  status_t status;
  const char* message;
};

constexpr CreationMessage creationReport[] = {
    {B_OK, "Directory %s created successfully.\n"},
    {B_BAD_VALUE, "Illegal path, file, dir, or link specified; may be NULL. path may be empty.\n"},
    {B_BUSY, "A busy node could not be accessed.\n"},
    {B_ENTRY_NOT_FOUND, "The specified path does not exist or is an empty string.\n"},
    {B_FILE_ERROR, "A file system error prevented the operation.\n"},
    {B_FILE_EXISTS, "The file specified by path already exists. (This is okay)\n"},
    {B_LINK_LIMIT, "A cyclic loop has been detected in the file system.\n"},
    {B_NAME_TOO_LONG, "The path specified is too long.\n"},
    {B_NO_MEMORY, "Insufficient memory to perform the operation.\n"},
    {B_NO_MORE_FDS, "All file descriptors are in use (too many open files).\n"},
    {B_IS_A_DIRECTORY, "Can't replace a directory with a file.\n"},
    {B_NOT_A_DIRECTORY, "A component of the path is not a directory.\n"},
    {B_NOT_ALLOWED, "The volume is read-only.\n"},
    {B_PERMISSION_DENIED, "Create access is denied in the specified path.\n"},
};

// Creates one directory and prints what became of it; only the success
// message names the directory.
void createAndReport(BDirectory& directory, const BString& path) {
  status_t dirCreateStatus = directory.CreateDirectory(path.String(), nullptr);
  const char* message = "Hrmm\n";
  for (const CreationMessage& row : creationReport)
    if (row.status == dirCreateStatus) message = row.message;
  std::printf(message, path.String());
}

// Whether the whole attribute went out.
bool writeAttr(BNode& node, const char* name, type_code type, const char* bytes, size_t length) {
  return node.WriteAttr(name, type, 0, bytes, length) == static_cast<ssize_t>(length);
}

// Creates or empties the person file and gives it the four attributes, in
// this order; any other attribute it carries stays. The attributes go
// through the open file itself, so the file is opened once. Whether all of
// it was written.
bool writePerson(BFile& file, const char* fileName, const person& contact) {
  // Without blocking, so that a FIFO at the name never waits for a reader.
  if (file.SetTo(fileName, B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE | O_NONBLOCK) != B_OK) return false;
  const char* alert = contact.notify == 0 ? "0" : "1";
  bool written = writeAttr(file, typeAttr, B_STRING_TYPE, personType, sizeof personType) &&
                 writeAttr(file, nicknameAttr, B_STRING_TYPE, contact.name.String(),
                           static_cast<size_t>(contact.name.Length()) + 1) &&
                 writeAttr(file, onlineAlertAttr, B_BOOL_TYPE, alert, 2) &&
                 writeAttr(file, authorisedAttr, B_STRING_TYPE, "1", 2);
  file.Unset();
  return written;
}

}  // namespace

void writeToICBM(int tuin) {
  std::printf("Initialising writing of ICBM list for %i\n", tuin);
  BString path = settingsPath(tuin);
  std::printf("\nWriting contact list");

  BDirectory icbmContactList;
  std::printf(icbmContactList.SetTo("/boot/home") == B_OK ? "Okay!\n" : "Set to, not okay\n");
  createAndReport(icbmContactList, path);
  path << contactsLeaf;
  createAndReport(icbmContactList, path);

  // Without the contacts directory every person file would fail; say so by
  // the exit status rather than by a line of errors.
  // Opened as a directory, so that one reached through a link serves, as it
  // does for the reader.
  if (BDirectory(path.String()).InitCheck() != B_OK) std::exit(EXIT_FAILURE);

  int counter = 0;
  bool anyFailed = false;
  BFile icbmContactFile;
  BString fileName;
  for (size_t index = 0; !isEndRecord(index); ++index) {
    const person& contact = list[index];
    fileName.SetTo(path.String(), path.Length());
    fileName << "/" << contact.uin;
    if (writePerson(icbmContactFile, fileName.String(), contact)) {
      ++counter;
      std::printf(".");
    } else {
      // Not counted, so the summary never claims a contact that is not there.
      std::printf("Error writing contact %i.\n", contact.uin);
      anyFailed = true;
    }
  }

  std::printf(" Done\nWrote %i contacts\n", counter);
  if (counter > 100) {
    std::printf("\nWarning:\n");
    std::printf("\tSome versions of ICBM (Pre 0.72) have trouble with ICQ lists greater\n");
    std::printf("\tthen 100. If everyone on your list appears as offline, reduce the\n");
    std::printf("\tnumber of contacts to less then 100 and restart ICBM.\n");
  }
  if (anyFailed) std::exit(EXIT_FAILURE);
}
