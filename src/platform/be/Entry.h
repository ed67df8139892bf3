// Entries: a path, whether or not anything is there yet.
#pragma once

#include <string>

#include <Statable.h>

class BDirectory;
class BPath;

class BEntry : public BStatable {
 public:
  BEntry();
  // Names path; InitCheck() is B_OK when the path's directory exists (the
  // entry itself need not). With traverse, a final link is followed, and so
  // is every link it leads to, by the kernel as it follows them for an open:
  // within the root, an absolute target a BeOS path. The entry then names the
  // last link's target, as the kernel names it, every link on the way
  // followed; a link that leads to nothing gives B_ENTRY_NOT_FOUND, a loop
  // B_LINK_LIMIT. A path that ends in "." or ".." names the directory it
  // leads to.
  BEntry(const char* path, bool traverse = false);
  // As SetTo(dir, path, traverse).
  BEntry(const BDirectory* dir, const char* path, bool traverse = false);
  virtual ~BEntry();
  BEntry(const BEntry&) = delete;
  BEntry& operator=(const BEntry&) = delete;

  // B_OK exactly when the entry names a path.
  status_t InitCheck() const;
  // Whether anything is at the path named, a link included.
  bool Exists() const;
  // The status of what the path names, a final link itself; B_NO_INIT when
  // the entry is not set.
  status_t GetStat(struct stat* stat) const override;

  // Names path within the open directory dir (an absolute path is taken from
  // the root; no path, or an empty one, names dir itself): a leaf name that
  // is not followed is not looked up, since its directory is open. Returns
  // InitCheck().
  status_t SetTo(const BDirectory* dir, const char* path, bool traverse = false);

  // Sets path to the entry's path: its directory as the kernel names it,
  // every link and ".." on the way resolved, and its name there.
  status_t GetPath(BPath* path) const;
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
  // Removes the entry from its directory (files and links only); B_NO_INIT
  // when it is not set.
  status_t Remove();

 private:
  // Names path, as the constructor from a path does; returns InitCheck().
  status_t SetToPath(const char* path, bool traverse);
  status_t ChangeOwner(uid_t owner, gid_t group) override;
  status_t ChangePermissions(mode_t permissions) override;

  std::string path_;
  status_t status_ = B_NO_INIT;
};
