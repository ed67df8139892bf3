#include "run/person_files.h"

#include <sys/stat.h>

#include "platform/system.h"

Failure PersonFiles::Open(const BString& settingsPath, const BString& contactsPath, bool contactsWereThere) {
  contactsPath_ = contactsPath;
  lookFirst_ = contactsWereThere;
  const status_t settingsOpened = settings_.Open(settingsPath);
  // Opened as a directory, so that one reached through a link serves.
  if (status_t status = contacts_.SetTo(contactsPath.String()); status != B_OK) return {contactsPath, status};
  moveIn_ = settingsOpened == B_OK && settings_.Start(lock_) == B_OK;
  // The lock is held through a descriptor of its own, and outlives the
  // file's own descriptor.
  if (moveIn_) lock_.File().Unset();
  return {};
}

void PersonFiles::MakeInPlace() {
  if (moveIn_) lock_.Remove();
  moveIn_ = false;
}

status_t PersonFiles::Write(const char* leaf, const Fill& fill) {
  if (lookFirst_) {
    status_t status = WriteExisting(leaf, fill);
    if (status != B_ENTRY_NOT_FOUND) return status;
  }
  status_t status = WriteNew(leaf, fill);
  // A move cannot cross volumes, which a bind mount may hide behind one
  // device number: this and every later file is made in place.
  if (status == B_CROSS_DEVICE_LINK) {
    MakeInPlace();
    status = WriteNew(leaf, fill);
  }
  // Something came to the name meanwhile: it is written as it is.
  return status == B_FILE_EXISTS ? WriteExisting(leaf, fill) : status;
}

// Only a plain file of the directory's own is written: never through a
// link, which the open refuses, never into a FIFO, which it does not wait
// for. Its data stays: it may hold someone's picture. B_ENTRY_NOT_FOUND when
// nothing is there.
status_t PersonFiles::WriteExisting(const char* leaf, const Fill& fill) {
  status_t status = file_.SetTo(&contacts_, leaf, B_READ_WRITE | O_NOFOLLOW | O_NONBLOCK);
  struct stat opened;
  if (status == B_OK) status = file_.GetStat(&opened);
  if (status == B_OK && !S_ISREG(opened.st_mode)) status = B_FILE_EXISTS;
  // Locked while its attributes are written, so that another run writing the
  // same file waits, and the file ends with one run's attributes, never a
  // mix of two.
  platform::FileLock lock;
  if (status == B_OK) status = lock.Wait(file_);
  if (status == B_NOT_SUPPORTED) status = B_OK;
  if (status == B_OK) status = fill(file_);
  file_.Unset();
  return status;
}

// Made whole under a hidden name and moved in without replacing anything,
// or in place with an exclusive create, which fails for anything there. A
// file that cannot be completed is removed again: read back, it would be a
// contact without a name. B_FILE_EXISTS when something is at the name.
status_t PersonFiles::WriteNew(const char* leaf, const Fill& fill) {
  RunFile made;
  status_t status = moveIn_ ? settings_.Make(made, leaf) : made.Make(contacts_, contactsPath_, leaf);
  if (status == B_OK) status = fill(made.File());
  if (status != B_OK) return status;
  if (!moveIn_) {
    made.Keep();
    return B_OK;
  }
  return made.MoveIn(&contacts_, leaf);
}

Failure PersonFiles::Commit() {
  MakeInPlace();
  // Whatever a sync of one file would leave out, the volume's takes in; one
  // that fails leaves every file as written.
  platform::syncVolume(contactsPath_.String());
  return {};
}
