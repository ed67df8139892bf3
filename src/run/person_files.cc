#include "run/person_files.h"

#include <sys/stat.h>

#include "platform/system.h"

Failure PersonFiles::Open(const BString& settingsPath, const BString& contactsPath, bool contactsWereThere) {
  contactsPath_ = contactsPath;
  existingFirst_ = contactsWereThere;
  status_t status = settings_.Open(settingsPath);
  // Opened as a directory, so that one reached through a link serves.
  if (status_t opened = contacts_.SetTo(contactsPath.String()); opened != B_OK) return {contactsPath, opened};
  // Hidden files are given what a file made in the contacts directory gets.
  if (status == B_OK && (status = settings_.SetDestination(contacts_)) != B_OK) return {contactsPath, status};
  if (status == B_OK) status = settings_.Start(lock_);
  if (status == B_OK) {
    moveIn_ = true;
    // The lock is held through a descriptor of its own, so it stays held
    // once the file's own descriptor is closed.
    lock_.File().Unset();
    return {};
  }
  // A settings directory that takes no new file (read-only, immutable,
  // another user's) while the contacts directory does: new person files are
  // made in place. Anything else that fails there is a failure of the run.
  if (status == B_PERMISSION_DENIED || status == B_NOT_ALLOWED || status == B_READ_ONLY_DEVICE) return {};
  return {settingsPath, status};
}

void PersonFiles::MakeInPlace() {
  if (moveIn_) lock_.Remove();
  moveIn_ = false;
}

status_t PersonFiles::Write(const char* leaf, const Fill& fill) {
  if (existingFirst_) {
    status_t status = WriteExisting(leaf, fill);
    if (status != B_ENTRY_NOT_FOUND) return status;
  }
  status_t status = WriteNew(leaf, fill);
  // Something came to the name meanwhile: it is written as it is.
  return status == B_FILE_EXISTS ? WriteExisting(leaf, fill) : status;
}

// Only a plain file of the directory's own is written: never through a
// link, which the open refuses, never into a FIFO, which it does not wait
// for. Its data stays: it may hold someone's picture. B_ENTRY_NOT_FOUND when
// nothing is there.
status_t PersonFiles::WriteExisting(const char* leaf, const Fill& fill) {
  BFile file;
  status_t status = file.SetTo(&contacts_, leaf, B_READ_WRITE | O_NOFOLLOW | O_NONBLOCK);
  struct stat opened;
  if (status == B_OK) status = file.GetStat(&opened);
  if (status == B_OK && !S_ISREG(opened.st_mode)) status = B_FILE_EXISTS;
  // Locked while its attributes are written, so that another run writing the
  // same file waits, and the file ends with one run's attributes, never a
  // mix of two.
  platform::FileLock lock;
  if (status == B_OK) status = lock.Wait(file);
  if (status == B_NOT_SUPPORTED) status = B_OK;
  if (status == B_OK) status = fill(file);
  return status;
}

status_t PersonFiles::WriteNew(const char* leaf, const Fill& fill) {
  if (moveIn_) {
    bool settingsHold = true;
    status_t status = WriteHidden(leaf, fill, &settingsHold);
    if (settingsHold) return status;
    // This and every later file is made in place.
    MakeInPlace();
  }
  return WriteInPlace(leaf, fill);
}

// A file that cannot be completed is removed again: read back, it would be a
// contact without a name. B_FILE_EXISTS when something is at the name.
status_t PersonFiles::WriteHidden(const char* leaf, const Fill& fill, bool* settingsHold) {
  RunFile made;
  status_t status = settings_.Make(made, leaf);
  // The contacts directory's group, which this user cannot give.
  if (status == B_NOT_ALLOWED) *settingsHold = false;
  if (status == B_OK) status = fill(made.File());
  // Files of the settings directory take no attributes (ramfs lists them but
  // takes none) while the contacts directory's may.
  if (platform::isUnsupported(status)) *settingsHold = false;
  if (status == B_OK) status = made.MoveIn(&contacts_, leaf);
  // A move cannot cross volumes, which a bind mount may hide behind one
  // device number.
  if (status == B_CROSS_DEVICE_LINK) *settingsHold = false;
  return status;
}

status_t PersonFiles::WriteInPlace(const char* leaf, const Fill& fill) {
  RunFile made;
  status_t status = made.Make(contacts_, contactsPath_, leaf);
  if (status == B_OK) status = fill(made.File());
  if (status == B_OK) made.Keep();
  return status;
}

Failure PersonFiles::Commit() {
  MakeInPlace();
  // Whatever a sync of one file would leave out, the volume's takes in.
  if (status_t status = platform::syncVolume(contacts_); status != B_OK) return {contactsPath_, status};
  return {};
}
