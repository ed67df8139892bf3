#include "run/run_files.h"

#include <sys/stat.h>

#include "run/failure.h"

status_t RunFile::Make(const BDirectory& dir, const BString& dirPath, const char* leaf) {
  file_.Unset();
  path_.SetTo(dirPath.String());
  path_ << "/" << leaf;
  // Named before the file is made, so that removing it takes no look on the
  // way, which could fail where the removal would not.
  status_t status = entry_.SetTo(&dir, leaf);
  if (status == B_OK) status = file_.SetTo(&dir, leaf, B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
  if (status != B_OK) return status;
  // Until its lock is held the file looks like a leftover to another run,
  // which may lock and remove it first: the name then holds no longer the
  // file made here, and that run removes it.
  status = lock_.Take(path_.String());
  struct stat atName, made;
  if (status == B_OK) status = entry_.GetStat(&atName);
  if (status == B_OK) status = file_.GetStat(&made);
  if (status == B_OK && (atName.st_dev != made.st_dev || atName.st_ino != made.st_ino)) status = B_BUSY;
  if (status == B_OK) return B_OK;
  file_.Unset();
  if (status == B_BUSY || status == B_ENTRY_NOT_FOUND) return B_FILE_EXISTS;
  Remove();
  return status;
}

status_t RunFile::Replace(const char* path) {
  file_.Unset();
  status_t status = entry_.InitCheck();
  return status == B_OK ? entry_.Rename(path, true) : status;
}

void RunFile::Remove() {
  file_.Unset();
  // An entry that could not be set says why itself.
  status_t status = entry_.InitCheck();
  if (status == B_OK) status = entry_.Remove();
  if (status != B_OK) reportFailure(path_.String(), status);
}
