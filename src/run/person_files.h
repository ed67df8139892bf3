// Writing the person files of one contacts directory, so that a run killed at
// any moment leaves no half-made one. A new one is made whole under a hidden
// name in the settings directory (every entry of the contacts directory is a
// contact), then moved in replacing nothing. One that is there is written in
// place, its data and other attributes kept; a failed write puts back what
// was written before it.
#pragma once

#include <Directory.h>
#include <File.h>
#include <String.h>

#include <vector>

#include "run/outcome.h"
#include "run/run_files.h"

struct PersonAttribute {
  const char* name;
  type_code type;
  const void* bytes;
  size_t length;
};

class PersonFiles {
 public:
  // Decides how new person files are made: hidden in the settings directory,
  // under this run's lock there; or in place, where it refuses new files or
  // lets none out. Most names are taken already in a contacts directory that
  // was there.
  Failure Open(const BString& settingsPath, const BString& contactsPath, bool contactsWereThere);
  // Gives the person file leaf the attributes in order, under its lock;
  // B_INTERRUPTED when an interrupt ended the wait for another run's.
  Failure Write(const char* leaf, const PersonAttribute* attributes, size_t count);
  // Removes the run's lock and syncs the volume, so that every person file
  // lasts through a power cut.
  Failure Commit();

 private:
  // B_ENTRY_NOT_FOUND when nothing is at the name.
  Failure WriteExisting(const char* leaf, const PersonAttribute* attributes, size_t count);
  // B_FILE_EXISTS when something is at the name.
  status_t WriteNew(const char* leaf, const PersonAttribute* attributes, size_t count);
  // settingsHold is cleared where the settings directory cannot hold new
  // person files, which are then made in place.
  status_t WriteHidden(const char* leaf, const PersonAttribute* attributes, size_t count, bool* settingsHold);
  status_t WriteInPlace(const char* leaf, const PersonAttribute* attributes, size_t count);
  // Reads the old value of each attribute into old_, under the file's lock;
  // a failure names the attribute that could not be read.
  Failure ReadOld(const BFile& file, const PersonAttribute* attributes, size_t count);
  // Removes those the file did not have; the first that fails is notPutBack.
  void PutBack(BFile& file, const PersonAttribute* attributes, size_t count, Failure* failure);
  void MakeInPlace();
  BString PathOf(const char* leaf) const;

  // The value an attribute had before the write: its type and bytes, the
  // bytes at offset in oldBytes_.
  struct OldValue {
    bool had;
    type_code type;
    size_t offset;
    size_t length;
  };

  BDirectory contacts_;
  BString contactsPath_;
  RunFiles settings_;
  RunFile lock_;
  bool existingFirst_ = false;
  bool moveIn_ = false;
  std::vector<OldValue> old_;
  std::vector<char> oldBytes_;
};
