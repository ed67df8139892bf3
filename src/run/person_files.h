// Making and writing the person files of one contacts directory, so that a
// run killed at any moment leaves no half-made one.
//
// A person file that is not there yet is made whole under a hidden name in
// the settings directory, beside the contacts directory and never in it,
// since every entry there is a contact, and only then moved in under its
// name without replacing anything. One that is there is written in place,
// its node, data and other attributes kept, each attribute replaced whole;
// a write that fails puts back what was written before it.
#pragma once

#include <Directory.h>
#include <File.h>
#include <String.h>

#include <vector>

#include "run/outcome.h"
#include "run/run_files.h"

// One attribute a person file is given: its name, type code and bytes.
struct PersonAttribute {
  const char* name;
  type_code type;
  const void* bytes;
  size_t length;
};

class PersonFiles {
 public:
  // Opens the contacts directory at contactsPath, and decides how new person
  // files are made: under hidden names in the settings directory at
  // settingsPath, covered by this run's lock there; or, where the settings
  // directory refuses new files or lets none out again, in place. Most names
  // are taken already in a contacts directory that was there.
  Failure Open(const BString& settingsPath, const BString& contactsPath, bool contactsWereThere);
  // Gives the person file leaf the count attributes, in their order; a file
  // this run made that cannot be completed is removed again, and one that
  // was there gets back what it held. An existing file is locked while it is
  // written, and another run's lock on it is waited for. No failure; one
  // whose status is B_INTERRUPTED when an interrupt ended that wait; or what
  // failed, its path the person file's.
  Failure Write(const char* leaf, const PersonAttribute* attributes, size_t count);
  // Removes the run's lock once no hidden file of its own is left, and syncs
  // the volume, so that every person file written lasts through a power cut;
  // a failure names the contacts directory.
  Failure Commit();

 private:
  // A plain file of the directory's own, with no other name, written in
  // place and put back where a write fails. B_ENTRY_NOT_FOUND when nothing
  // is at the name.
  Failure WriteExisting(const char* leaf, const PersonAttribute* attributes, size_t count);
  // A file that is not there yet: made whole under a hidden name and moved
  // in without replacing anything, or made in place with an exclusive
  // create. B_FILE_EXISTS when something is at the name.
  status_t WriteNew(const char* leaf, const PersonAttribute* attributes, size_t count);
  // The hidden way; settingsHold is cleared where the settings directory
  // cannot hold new person files, which are then made in place.
  status_t WriteHidden(const char* leaf, const PersonAttribute* attributes, size_t count, bool* settingsHold);
  status_t WriteInPlace(const char* leaf, const PersonAttribute* attributes, size_t count);
  // Reads the old value of each attribute into old_, under the file's lock;
  // a failure names the attribute that could not be read.
  Failure ReadOld(const BFile& file, const PersonAttribute* attributes, size_t count);
  // Writes back the old values of the first count attributes, or removes
  // those the file did not have; the first that fails is failure's
  // notPutBack.
  void PutBack(BFile& file, const PersonAttribute* attributes, size_t count, Failure* failure);
  // From now on new person files are made in place.
  void MakeInPlace();
  // The path of the person file leaf, for a failure.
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
