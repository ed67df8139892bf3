// Entries: a path in the file system, whether or not anything is there yet.
#pragma once

#include <Statable.h>

#include <string>

class BDirectory;
class BPath;

class BEntry : public BStatable {
 public:
  BEntry();
  // Sets the entry to path. InitCheck() is B_OK when the directory that
  // would hold the entry exists; the entry itself need not. With traverse, a
  // final symbolic link is followed, and so is every link it leads to, as
  // the kernel follows them when it opens the path: within the root, an
  // absolute link target being a BeOS path. The entry is then the last
  // link's target, with the path the kernel gives it; a link to nothing
  // gives B_ENTRY_NOT_FOUND, and a loop B_LINK_LIMIT. A path that ends in
  // "." or ".." is the directory it leads to.
  BEntry(const char* path, bool traverse = false);
  // The same as SetTo(dir, path, traverse).
  BEntry(const BDirectory* dir, const char* path, bool traverse = false);
  virtual ~BEntry();
  BEntry(const BEntry&) = delete;
  BEntry& operator=(const BEntry&) = delete;

  // B_OK exactly when the entry is set to a path.
  status_t InitCheck() const;
  // Whether anything is at the entry's path, a symbolic link included.
  bool Exists() const;
  // The stat of what is at the entry's path (of a symbolic link, the link
  // itself); B_NO_INIT when the entry is not set.
  status_t GetStat(struct stat* stat) const override;

  // Sets the entry to path within the open directory dir. An absolute path
  // is resolved from the root, even when dir is not open; a null dir gives
  // B_BAD_VALUE all the same. A null or empty path is dir itself. A name
  // that is not followed is not looked up, since its directory is open
  // already. Returns InitCheck().
  status_t SetTo(const BDirectory* dir, const char* path, bool traverse = false);

  // Sets path to the entry's path: the path the kernel gives its directory,
  // every symbolic link and ".." on the way resolved, then its name.
  status_t GetPath(BPath* path) const;
  // Renames the entry to path, a relative path being taken within the
  // entry's own directory. With clobber, an entry already at path is
  // replaced in one step; without it, anything there, a symbolic link
  // included, is left alone and gives B_FILE_EXISTS, also when it appears
  // during the rename, except on a file system that can neither refuse to
  // replace in the rename nor make a hard link: there, as on Haiku, what
  // appears between the stat of path and the rename is replaced.
  // B_CROSS_DEVICE_LINK when path is on another file system. A rename that
  // fails leaves the entry where it was; one that succeeds leaves the entry
  // set to the new path.
  status_t Rename(const char* path, bool clobber = false);
  // The same, to path within the open directory dir (with a null path, to
  // the entry's own name there).
  status_t MoveTo(BDirectory* dir, const char* path = nullptr, bool clobber = false);
  // Removes the entry from its directory: a file, a symbolic link itself,
  // or an empty directory; a directory that holds anything gives
  // B_DIRECTORY_NOT_EMPTY. B_NO_INIT when the entry is not set.
  status_t Remove();

 private:
  // Sets the entry to path, as the constructor does; returns InitCheck().
  status_t SetToPath(const char* path, bool traverse);
  status_t ChangeOwner(uid_t owner, gid_t group) override;
  status_t ChangePermissions(mode_t permissions) override;

  std::string path_;
  status_t status_ = B_NO_INIT;
};
