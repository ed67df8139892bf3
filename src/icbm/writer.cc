// Writes the contact table as an ICBM contacts directory.
//
// A person file that is not there yet is made whole under a hidden name in
// the settings directory, beside the contacts directory and never in it,
// since every entry there is a contact, and only then moved in under its
// UIN: a run killed at any moment leaves no half-made contact. One that is
// there is written in place, its node, data and other attributes kept, each
// attribute replaced whole.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "contacts/contacts.h"
#include "contacts/failure.h"
#include "contacts/run_file.h"
#include "icbm/format.h"
#include "icbm/icbm.h"
#include "platform/system.h"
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

// Removes what a run made and does not keep; a file that stays is said on
// standard error, so that the user can find it. An entry that could not be
// set says why itself: removing it would only say it was not set.
void removeMade(BEntry& entry, const BString& path) {
  status_t status = entry.InitCheck();
  if (status == B_OK) status = entry.Remove();
  if (status != B_OK) reportFailure(path.String(), status);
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

// The hidden files of one run in a settings directory: the run's lock file,
// named by the run's tag, and each new person file while it is made, named
// by the tag and the contact's UIN. The lock is held until the run ends, so
// that no other run takes this run's files for a killed one's leftovers.
constexpr char hiddenPrefix[] = ".rosterhop-";

// The tag of a hidden name: ".rosterhop-", the process id, "-" and a number.
// Its length, or 0 when name is no hidden file of a run.
size_t tagLength(const char* name) {
  if (std::strncmp(name, hiddenPrefix, sizeof hiddenPrefix - 1) != 0) return 0;
  const char* at = name + sizeof hiddenPrefix - 1;
  for (int part = 0; part < 2; ++part) {
    if (part == 1 && *at++ != '-') return 0;
    const char* digits = at;
    while (*at >= '0' && *at <= '9') ++at;
    if (at == digits) return 0;
  }
  return *at == '\0' || *at == '-' ? static_cast<size_t>(at - name) : 0;
}

// Removes the hidden files that killed runs left in the settings directory:
// a file whose run's lock can be taken, or is gone, has no writer any more.
// A run still at work holds its lock, so its files stay. Clearing is a
// courtesy: whatever fails here, the run goes on.
void removeLeftovers(BDirectory& settings, const BString& settingsPath) {
  BEntry entry;
  char name[B_FILE_NAME_LENGTH];
  while (settings.GetNextEntry(&entry, false) == B_OK) {
    size_t tag;
    if (entry.GetName(name) != B_OK || (tag = tagLength(name)) == 0) continue;
    BString lockPath(settingsPath);
    lockPath << "/";
    lockPath.Append(name, static_cast<int32>(tag));
    platform::FileLock lock;
    status_t status = lock.Take(lockPath.String());
    if (status == B_OK || status == B_ENTRY_NOT_FOUND) entry.Remove();
  }
}

// Tries for a tag that no other run holds.
constexpr int tagTries = 100;

// Where and how this run writes person files.
class PersonWriter {
 public:
  PersonWriter(const BString& settingsPath, const BString& contactsPath, bool contactsWereThere)
      : settingsPath_(settingsPath),
        settings_(settingsPath.String()),
        contacts_(contactsPath.String()),
        lookFirst_(contactsWereThere) {}

  // The status of the open contacts directory.
  status_t InitCheck() const { return contacts_.InitCheck(); }

  // Clears what killed runs left and takes this run's lock. Without it new
  // person files are made in place, as where the move cannot be made.
  void Start() {
    if (settings_.InitCheck() != B_OK) return;
    removeLeftovers(settings_, settingsPath_);
    for (int attempt = 0; attempt < tagTries; ++attempt) {
      tag_.SetTo(hiddenPrefix);
      tag_ << static_cast<int>(getpid()) << "-" << attempt;
      status_t status = lock_.Make(settings_, settingsPath_, tag_.String());
      if (status == B_OK) {
        lock_.File().Unset();
        moveIn_ = true;
        return;
      }
      if (status != B_FILE_EXISTS) return;
    }
  }

  // Removes the lock file once no hidden file of this run is left.
  void Finish() {
    if (!moveIn_) return;
    lock_.Remove();
    moveIn_ = false;
  }

  // Writes the person file of contact, named leaf; fileName is its path.
  status_t Write(const person& contact, const char* leaf, const BString& fileName) {
    if (lookFirst_) {
      // Most names are taken in a contacts directory that was there.
      status_t status = WriteExisting(contact, leaf);
      if (status != B_ENTRY_NOT_FOUND) return status;
    }
    return moveIn_ ? WriteNew(contact, leaf, fileName) : WriteInPlace(contact, leaf, fileName);
  }

 private:
  BString HiddenPath(const BString& name) const {
    BString path(settingsPath_);
    path << "/" << name;
    return path;
  }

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

  // Makes the person file whole under a hidden name, then moves it in
  // without replacing anything. Should something be at the name by then, it
  // is written as an existing file; should the contacts directory lie on
  // another file system, this and every later file is made in place.
  status_t WriteNew(const person& contact, const char* leaf, const BString& fileName) {
    BString hidden(tag_);
    hidden << "-" << contact.uin;
    // Named before it is made, so that removing it takes no look on the way.
    BEntry made(&settings_, hidden.String());
    status_t status = made.InitCheck();
    if (status == B_OK) status = file_.SetTo(&settings_, hidden.String(), B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
    if (status != B_OK) return status;
    status = writeAttributes(file_, contact);
    file_.Unset();
    if (status == B_OK) status = made.MoveTo(&contacts_, leaf, false);
    if (status == B_OK) return B_OK;
    removeMade(made, HiddenPath(hidden));
    if (status == B_FILE_EXISTS) return WriteExisting(contact, leaf);
    if (status == B_CROSS_DEVICE_LINK) {
      Finish();
      return WriteInPlace(contact, leaf, fileName);
    }
    return status;
  }

  // Makes the person file at its name: an exclusive create, which never
  // follows a link and fails for anything there, then the attributes. One
  // that cannot be completed is removed again: read back, it would be a
  // contact without a name.
  status_t WriteInPlace(const person& contact, const char* leaf, const BString& fileName) {
    BEntry made(&contacts_, leaf);
    status_t status = made.InitCheck();
    if (status == B_OK) status = file_.SetTo(&contacts_, leaf, B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
    if (status == B_FILE_EXISTS) return WriteExisting(contact, leaf);
    if (status != B_OK) return status;
    status = writeAttributes(file_, contact);
    file_.Unset();
    if (status != B_OK) removeMade(made, fileName);
    return status;
  }

  const BString& settingsPath_;
  BDirectory settings_;
  BDirectory contacts_;
  const bool lookFirst_;
  bool moveIn_ = false;
  BString tag_;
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
    fileName.SetTo(path.String(), path.Length());
    fileName << "/" << leaf;
    status_t status = writer.Write(contact, leaf, fileName);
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
  writer.Finish();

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
