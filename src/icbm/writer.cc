// Writes the contact table as an ICBM contacts directory.
//
// A person file that is not there yet is made whole under a hidden name in
// the settings directory, beside the contacts directory and never in it,
// since every entry there is a contact, and only then moved in under its
// UIN: a run killed at any moment leaves no half-made contact. One that is
// there is written in place, its node, data and other attributes kept, each
// attribute replaced whole.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "contacts/contacts.h"
#include "icbm/format.h"
#include "icbm/icbm.h"
#include "platform/system.h"
#include "run/failure.h"
#include "run/progress.h"
#include "run/run_files.h"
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
    {B_READ_ONLY_DEVICE, "The volume is read-only.\n"},
    {B_IO_ERROR, "A file system error prevented the operation.\n"},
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

// Where and how this run writes person files.
class PersonWriter {
 public:
  PersonWriter(const BString& settingsPath, const BString& contactsPath, bool contactsWereThere)
      : settings_(settingsPath.String()),
        contacts_(contactsPath.String()),
        contactsPath_(contactsPath),
        files_(settings_, settingsPath),
        lookFirst_(contactsWereThere) {}

  // The status of the open contacts directory.
  status_t InitCheck() const { return contacts_.InitCheck(); }

  // Decides how new person files are made: under a hidden name in the
  // settings directory and moved in, covered by this run's lock there; or,
  // where the settings directory takes no file of the run's, in place.
  void Start() {
    moveIn_ = settings_.InitCheck() == B_OK && files_.Start(lock_) == B_OK;
    // The lock outlives the file it is taken on.
    if (moveIn_) lock_.File().Unset();
  }

  // Removes the lock file once no hidden file of this run is left.
  void Finish() {
    if (moveIn_) lock_.Remove();
    moveIn_ = false;
  }

  // Writes the person file of contact, named leaf.
  status_t Write(const person& contact, const char* leaf) {
    // Most names are taken in a contacts directory that was there.
    if (lookFirst_) {
      status_t status = WriteExisting(contact, leaf);
      if (status != B_ENTRY_NOT_FOUND) return status;
    }
    status_t status = WriteNew(contact, leaf);
    // A move cannot cross volumes, which a bind mount may hide behind one
    // device number: this and every later file is made in place.
    if (status == B_CROSS_DEVICE_LINK) {
      Finish();
      status = WriteNew(contact, leaf);
    }
    // Something came to the name meanwhile: it is written as it is.
    return status == B_FILE_EXISTS ? WriteExisting(contact, leaf) : status;
  }

 private:
  // Writes the person file at leaf if it is a plain file of the directory's
  // own: never through a link, which the open refuses, never into a FIFO,
  // which it does not wait for. Its data stays: it may hold someone's
  // picture. B_ENTRY_NOT_FOUND when nothing is there.
  status_t WriteExisting(const person& contact, const char* leaf) {
    status_t status = file_.SetTo(&contacts_, leaf, B_READ_WRITE | O_NOFOLLOW | O_NONBLOCK);
    struct stat opened;
    if (status == B_OK) status = file_.GetStat(&opened);
    if (status == B_OK && !S_ISREG(opened.st_mode)) status = B_FILE_EXISTS;
    if (status == B_OK) status = writeAttributes(file_, contact);
    file_.Unset();
    return status;
  }

  // Makes the person file whole, then lets it appear at leaf: under a
  // hidden name, moved in without replacing anything; or in place, with an
  // exclusive create, which fails for anything there. A file that cannot be
  // completed is removed again: read back, it would be a contact without a
  // name. B_FILE_EXISTS when something is at the name.
  status_t WriteNew(const person& contact, const char* leaf) {
    RunFile made;
    status_t status = moveIn_ ? files_.Make(made, leaf) : made.Make(contacts_, contactsPath_, leaf);
    if (status != B_OK) return status;
    status = writeAttributes(made.File(), contact);
    if (status == B_OK && moveIn_) status = made.MoveIn(&contacts_, leaf);
    if (status != B_OK) made.Remove();
    return status;
  }

  BDirectory settings_;
  BDirectory contacts_;
  const BString& contactsPath_;
  RunFiles files_;
  const bool lookFirst_;
  bool moveIn_ = false;
  RunFile lock_;
  BFile file_;
};

}  // namespace

void writeToICBM(int tuin) {
  std::printf("Initialising writing of ICBM list for %i\n", tuin);
  std::printf("\nWriting contact list");

  BDirectory icbmContactList;
  std::printf(icbmContactList.SetTo("/boot/home") == B_OK ? "Okay!\n" : "Set to, not okay\n");
  BString settings = settingsPath(tuin);
  createAndReport(icbmContactList, settings);
  BString path = contactsPath(tuin);
  status_t contactsStatus = createAndReport(icbmContactList, path);

  // Without the contacts directory every person file would fail; say so by
  // the exit status rather than by a line of errors. Opened as a directory,
  // so that one reached through a link serves, as it does for the reader.
  // In a contacts directory this run made every name is new; in one that
  // was there, most are usually taken already.
  PersonWriter writer(settings, path, contactsStatus != B_OK);
  if (writer.InitCheck() != B_OK) {
    bool isThere = contactsStatus == B_OK || contactsStatus == B_FILE_EXISTS;
    stopRun("", path.String(), isThere ? writer.InitCheck() : contactsStatus);
  }
  writer.Start();

  int counter = 0;
  bool anyFailed = false;
  BString fileName;
  forEachContact([&](const person& contact) {
    // Between person files none is half written.
    if (platform::interrupted()) {
      writer.Finish();
      endRun(EXIT_FAILURE);
    }
    // The name in a buffer of its own: a text that could not grow would name
    // another file.
    char leaf[sizeof "-2147483648"];
    std::snprintf(leaf, sizeof leaf, "%d", static_cast<int>(contact.uin));
    status_t status = writer.Write(contact, leaf);
    if (status == B_OK) {
      ++counter;
      printDots(1);
    } else {
      // Not counted, so the summary never claims a contact that is not there.
      std::printf("Error writing contact %i.\n", contact.uin);
      fileName.SetTo(path.String(), path.Length());
      fileName << "/" << leaf;
      reportFailure(fileName.String(), status);
      anyFailed = true;
    }
  });
  writer.Finish();
  // Whatever a sync of one file would leave out, the volume's takes in; one
  // that fails leaves every file as written.
  platform::syncVolume(path.String());

  std::printf(" Done\nWrote %i contacts\n", counter);
  if (counter > 100) {
    std::printf("\nWarning:\n");
    std::printf("\tSome versions of ICBM (Pre 0.72) have trouble with ICQ lists greater\n");
    std::printf("\tthen 100. If everyone on your list appears as offline, reduce the\n");
    std::printf("\tnumber of contacts to less then 100 and restart ICBM.\n");
  }
  // Each contact not written has said why already.
  if (anyFailed) endRun(EXIT_FAILURE);
}
