#include <Directory.h>
#include <TypeConstants.h>

#include <cstdio>
#include <iterator>

#include "contacts/contacts.h"
#include "icbm/format.h"
#include "icbm/icbm.h"
#include "platform/system.h"
#include "run/outcome.h"
#include "run/person_files.h"
#include "run/progress.h"

namespace {

// Printed as they stand: none of them is a format.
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
    {B_READ_ONLY_DEVICE, "The volume is read-only.\n"},
    {B_IO_ERROR, "A file system error prevented the operation.\n"},
};

// Only the success message names the directory; the caller judges the status.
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

}  // namespace

Outcome writeToICBM(int tuin) {
  std::printf("Initialising writing of ICBM list for %i\n", tuin);
  std::printf("\nWriting contact list");

  BDirectory icbmContactList;
  std::printf(icbmContactList.SetTo("/boot/home") == B_OK ? "Okay!\n" : "Set to, not okay\n");
  BString settings = settingsPath(tuin);
  const status_t settingsStatus = createAndReport(icbmContactList, settings);
  BString path = contactsPath(tuin);
  const status_t contactsStatus = createAndReport(icbmContactList, path);

  // Without the contacts directory every person file would fail: the exit
  // status says so once, naming the first directory that could not be made.
  PersonFiles files;
  if (Failure failure = files.Open(settings, path, contactsStatus != B_OK)) {
    if (settingsStatus != B_OK && settingsStatus != B_FILE_EXISTS)
      failure = {settings, settingsStatus};
    else if (contactsStatus != B_OK && contactsStatus != B_FILE_EXISTS)
      failure = {path, contactsStatus};
    return failedWith("", failure);
  }

  int counter = 0;
  bool anyFailed = false;
  bool interrupted = false;
  forEachContact([&](const person& contact) {
    // Between person files none is half written.
    if (platform::interrupted()) {
      interrupted = true;
      return false;
    }
    // Not a BString: one that could not grow would name another file.
    char leaf[sizeof "-2147483648"];
    std::snprintf(leaf, sizeof leaf, "%d", static_cast<int>(contact.uin));
    // Each with its NUL; any other attribute the file carries stays.
    const char* alert = contact.notify == 0 ? "0" : "1";
    const PersonAttribute attributes[] = {
        {typeAttr, B_MIME_STRING_TYPE, personType, sizeof personType},
        {nicknameAttr, B_STRING_TYPE, contact.name.String(), static_cast<size_t>(contact.name.Length()) + 1},
        {onlineAlertAttr, B_BOOL_TYPE, alert, 2},
        {authorisedAttr, B_STRING_TYPE, "1", 2},
    };
    const Failure failure = files.Write(leaf, attributes, std::size(attributes));
    if (failure.status == B_INTERRUPTED) {
      interrupted = true;
      return false;
    }
    if (!failure) {
      ++counter;
      printDots(1);
    } else {
      // Not counted, so the summary never claims a contact that is not there.
      std::printf("Error writing contact %i.\n", contact.uin);
      reportFailure(failure);
      anyFailed = true;
    }
    return true;
  });
  if (interrupted) return {Outcome::Interrupted, {}};
  // A sync that fails is said on standard error alone.
  const Failure unsynced = files.Commit();

  std::printf(" Done\nWrote %i contacts\n", counter);
  if (counter > 100) {
    std::printf("\nWarning:\n");
    std::printf("\tSome versions of ICBM (Pre 0.72) have trouble with ICQ lists greater\n");
    std::printf("\tthen 100. If everyone on your list appears as offline, reduce the\n");
    std::printf("\tnumber of contacts to less then 100 and restart ICBM.\n");
  }
  if (unsynced) return {Outcome::Failed, unsynced};
  return {anyFailed ? Outcome::ContactsFailed : Outcome::Done, {}};
}
