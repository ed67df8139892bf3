// Writes the contact table as an ICBM contacts directory.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "contacts/contacts.h"
#include "contacts/failure.h"
#include "icbm/format.h"
#include "icbm/icbm.h"
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Node.h>
#include <TypeConstants.h>

namespace {

// What each failed directory creation is reported as. The messages are
// printed as they stand: none of them is a format.
struct CreationMessage {
  status_t status;
  const char* message;
};

constexpr CreationMessage creationReport[] = {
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
// message names the directory. The outcome, for the caller to judge.
status_t createAndReport(BDirectory& directory, const BString& path) {
  status_t dirCreateStatus = directory.CreateDirectory(path.String(), nullptr);
  if (dirCreateStatus == B_OK) {
    std::printf("Directory %s created successfully.\n", path.String());
    return B_OK;
  }
  const char* message = "Hrmm\n";
  for (const CreationMessage& row : creationReport)
    if (row.status == dirCreateStatus) message = row.message;
  std::fputs(message, stdout);
  return dirCreateStatus;
}

// Opens the person file named leaf in contacts for writing, as it is: a
// file that is there keeps its data, since it may hold someone's picture.
// Only a plain file of the directory's own is opened, never one a link
// points to; created tells whether this run made it. lookFirst says whether
// the name is looked at before the create is tried: each order saves a call
// when it guesses right, and either is safe.
status_t openPerson(BFile& file, const BDirectory& contacts, const char* leaf, bool lookFirst,
                    bool* created) {
  *created = false;
  struct stat atName;
  status_t status = lookFirst ? contacts.GetStatFor(leaf, &atName) : B_ENTRY_NOT_FOUND;
  if (status == B_ENTRY_NOT_FOUND) {
    // An exclusive create never follows a link, and fails for anything at
    // the name.
    status = file.SetTo(&contacts, leaf, B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
    *created = status == B_OK;
    if (status != B_FILE_EXISTS) return status;
    status = contacts.GetStatFor(leaf, &atName);
    // Gone again since the create: something was there all the same.
    if (status == B_ENTRY_NOT_FOUND) return B_FILE_EXISTS;
  }
  if (status != B_OK) return status;
  if (S_ISDIR(atName.st_mode)) return B_IS_A_DIRECTORY;
  if (!S_ISREG(atName.st_mode)) return B_FILE_EXISTS;
  // The open follows a link: one put at the name since it was looked at
  // opens another node, which is let go.
  // Without blocking, so that a FIFO put at the name never waits for a reader.
  status = file.SetTo(&contacts, leaf, B_READ_WRITE | O_NONBLOCK);
  struct stat opened;
  if (status == B_OK) status = file.GetStat(&opened);
  if (status == B_OK && (opened.st_dev != atName.st_dev || opened.st_ino != atName.st_ino))
    status = B_FILE_EXISTS;
  if (status != B_OK) file.Unset();
  return status;
}

// Gives the person file its four attributes, in this order; any other
// attribute it carries stays. The attributes go through the open file itself,
// so the file is opened once.
status_t writeAttributes(BFile& file, const person& contact) {
  const char* alert = contact.notify == 0 ? "0" : "1";
  const struct {
    const char* name;
    type_code type;
    const char* bytes;
    size_t length;  // with the NUL
  } attributes[] = {
      {typeAttr, B_STRING_TYPE, personType, sizeof personType},
      {nicknameAttr, B_STRING_TYPE, contact.name.String(), static_cast<size_t>(contact.name.Length()) + 1},
      {onlineAlertAttr, B_BOOL_TYPE, alert, 2},
      {authorisedAttr, B_STRING_TYPE, "1", 2},
  };
  for (const auto& attribute : attributes) {
    ssize_t put = file.WriteAttr(attribute.name, attribute.type, 0, attribute.bytes, attribute.length);
    if (put < 0) return static_cast<status_t>(put);
    if (static_cast<size_t>(put) != attribute.length) return B_ERROR;
  }
  return B_OK;
}

// Writes one contact's person file. A file this run made and could not
// complete is removed again: read back, it would be a contact without a name.
status_t writePerson(BFile& file, const BDirectory& contacts, const char* fileName, const char* leaf,
                     bool lookFirst, const person& contact) {
  bool created;
  status_t status = openPerson(file, contacts, leaf, lookFirst, &created);
  if (status != B_OK) return status;
  status = writeAttributes(file, contact);
  file.Unset();
  if (status != B_OK && created) BEntry(fileName, false).Remove();
  return status;
}

}  // namespace

void writeToICBM(int tuin) {
  std::printf("Initialising writing of ICBM list for %i\n", tuin);
  std::printf("\nWriting contact list");

  BDirectory icbmContactList;
  std::printf(icbmContactList.SetTo("/boot/home") == B_OK ? "Okay!\n" : "Set to, not okay\n");
  createAndReport(icbmContactList, settingsPath(tuin));
  BString path = contactsPath(tuin);
  status_t contactsStatus = createAndReport(icbmContactList, path);

  // Without the contacts directory every person file would fail; say so by
  // the exit status rather than by a line of errors.
  // Opened as a directory, so that one reached through a link serves, as it
  // does for the reader.
  BDirectory contacts(path.String());
  if (contacts.InitCheck() != B_OK) {
    bool isThere = contactsStatus == B_OK || contactsStatus == B_FILE_EXISTS;
    stopRun("", path.String(), isThere ? B_NOT_A_DIRECTORY : contactsStatus);
  }

  // In a contacts directory this run made every name is new; in one that
  // was there, most are usually taken already.
  bool lookFirst = contactsStatus != B_OK;
  int counter = 0;
  bool anyFailed = false;
  BFile icbmContactFile;
  BString fileName;
  forEachContact([&](const person& contact) {
    fileName.SetTo(path.String(), path.Length());
    fileName << "/" << contact.uin;
    status_t status = writePerson(icbmContactFile, contacts, fileName.String(),
                                  fileName.String() + path.Length() + 1, lookFirst, contact);
    if (status == B_OK) {
      ++counter;
      std::printf(".");
    } else {
      // Not counted, so the summary never claims a contact that is not there.
      std::printf("Error writing contact %i.\n", contact.uin);
      reportFailure(fileName.String(), status);
      anyFailed = true;
    }
  });

  std::printf(" Done\nWrote %i contacts\n", counter);
  if (counter > 100) {
    std::printf("\nWarning:\n");
    std::printf("\tSome versions of ICBM (Pre 0.72) have trouble with ICQ lists greater\n");
    std::printf("\tthen 100. If everyone on your list appears as offline, reduce the\n");
    std::printf("\tnumber of contacts to less then 100 and restart ICBM.\n");
  }
  // Each contact not written has said why already.
  if (anyFailed) std::exit(EXIT_FAILURE);
}
