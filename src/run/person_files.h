// Making and writing the person files of one contacts directory, so that a
// run killed at any moment leaves no half-made one.
//
// A person file that is not there yet is made whole under a hidden name in
// the settings directory, beside the contacts directory and never in it,
// since every entry there is a contact, and only then moved in under its
// name without replacing anything. One that is there is written in place,
// its node, data and other attributes kept, each attribute replaced whole.
#pragma once

#include <Directory.h>
#include <File.h>
#include <String.h>

#include <functional>

#include "run/outcome.h"
#include "run/run_files.h"

class PersonFiles {
 public:
  // Gives one person file, open for writing, its attributes: B_OK or the
  // status of the write that failed.
  using Fill = std::function<status_t(BFile& file)>;

  // Opens the contacts directory at contactsPath, and decides how new person
  // files are made: under hidden names in the settings directory at
  // settingsPath, covered by this run's lock there; or, where the settings
  // directory refuses new files, in place. Most names are taken already in a
  // contacts directory that was there.
  Failure Open(const BString& settingsPath, const BString& contactsPath, bool contactsWereThere);
  // Writes the person file leaf, filled by fill; a file this run made that
  // cannot be completed is removed again. An existing file is locked while
  // it is filled, and another run's lock on it is waited for. B_OK,
  // B_INTERRUPTED when an interrupt ended that wait, or the status of what
  // failed.
  status_t Write(const char* leaf, const Fill& fill);
  // Removes the run's lock once no hidden file of its own is left, and syncs
  // the volume, so that every person file written lasts through a power cut;
  // a failure names the contacts directory.
  Failure Commit();

 private:
  status_t WriteExisting(const char* leaf, const Fill& fill);
  // A file that is not there yet: made whole under a hidden name and moved
  // in without replacing anything, or made in place with an exclusive
  // create, which fails for anything there.
  status_t WriteNew(const char* leaf, const Fill& fill);
  // The hidden way; settingsHold is cleared where the settings directory
  // cannot hold new person files, which are then made in place.
  status_t WriteHidden(const char* leaf, const Fill& fill, bool* settingsHold);
  status_t WriteInPlace(const char* leaf, const Fill& fill);
  // From now on new person files are made in place.
  void MakeInPlace();

  BDirectory contacts_;
  BString contactsPath_;
  RunFiles settings_;
  RunFile lock_;
  bool existingFirst_ = false;
  bool moveIn_ = false;
};
