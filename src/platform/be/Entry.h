// Entries: a path, whether or not anything is there yet.
#pragma once

#include <string>

#include <Statable.h>

class BEntry : public BStatable {
 public:
  BEntry();
  BEntry(const char* path, bool traverse = false);
  BEntry(const BEntry& entry);
  virtual ~BEntry();
  BEntry& operator=(const BEntry& entry);

  // B_OK exactly when the entry names a path.
  status_t InitCheck() const;
  // Whether anything is at the path named, a link included.
  bool Exists() const;
  // The status of what the path names, a final link itself.
  status_t GetStat(struct stat* stat) const override;

  // Names path; B_OK when the path's directory exists (the entry itself
  // need not). A final link is never followed: traverse true gives
  // B_BAD_VALUE. Returns InitCheck().
  status_t SetTo(const char* path, bool traverse = false);
  // Releases the entry; it may be set again.
  void Unset();

  // Copies the leaf name, at most 255 bytes and a NUL, into a buffer of 256.
  status_t GetName(char* buffer) const;
  // Moves the entry to the absolute path; with clobber an entry there is
  // replaced in one step, without it an existing one gives B_FILE_EXISTS.
  // The entry then names the new path.
  status_t Rename(const char* path, bool clobber = false);
  // Removes the entry from its directory (files and links only).
  status_t Remove();

 private:
  // A listed entry is named by the directory's path and its name.
  friend class BDirectory;

  status_t ChangeOwner(uid_t owner, gid_t group) override;
  status_t ChangePermissions(mode_t permissions) override;

  std::string path_;
  status_t status_ = B_NO_INIT;
};
