// Entries: a path, whether or not anything is there yet.
#pragma once

#include <string>

#include <Statable.h>

class BDirectory;

class BEntry : public BStatable {
 public:
  BEntry();
  BEntry(const char* path, bool traverse = false);
  BEntry(const BDirectory* dir, const char* path, bool traverse = false);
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
  // Names path within the open directory dir (an absolute path is taken from
  // the root): a leaf name is not looked up, since its directory is open.
  // Returns InitCheck().
  status_t SetTo(const BDirectory* dir, const char* path, bool traverse = false);
  // Releases the entry; it may be set again.
  void Unset();

  // Copies the leaf name, at most 255 bytes and a NUL, into a buffer of 256.
  status_t GetName(char* buffer) const;
  // Moves the entry to path (a relative one within the entry's own
  // directory). With clobber an entry there is replaced in one step; without
  // it anything there, a link included, stays and gives B_FILE_EXISTS, also
  // when it appears during the move. B_CROSS_DEVICE_LINK when path is on
  // another file system. A move that fails leaves the entry where it was; one
  // that succeeds leaves the entry naming the new path.
  status_t Rename(const char* path, bool clobber = false);
  // The same for path within the open directory dir (null: the entry's own
  // name there).
  status_t MoveTo(BDirectory* dir, const char* path = nullptr, bool clobber = false);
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
