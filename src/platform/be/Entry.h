// Entries: a name in a directory, whether or not anything is there yet.
#pragma once

#include <Statable.h>

#include <string>

class BDirectory;
class BPath;
namespace platform {
struct EntryPlace;
}

class BEntry : public BStatable {
 public:
  BEntry();
  // The same as SetTo(path, traverse).
  BEntry(const char* path, bool traverse = false);
  // The same as SetTo(dir, path, traverse).
  BEntry(const BDirectory* dir, const char* path, bool traverse = false);
  virtual ~BEntry();
  BEntry(const BEntry&) = delete;
  BEntry& operator=(const BEntry&) = delete;

  // Sets the entry to path: its directory, held open, and its name there.
  // InitCheck() is B_OK when the directory that would hold the entry exists;
  // the entry itself need not. With traverse, a final symbolic link is
  // followed, and so is every link it leads to, one name at a time within
  // the root, an absolute link target being a BeOS path: the entry is then
  // the last link's target; a link to nothing gives B_ENTRY_NOT_FOUND, and
  // more than 40 links B_LINK_LIMIT. A path that ends in "." or ".." is the
  // directory it leads to. Returns InitCheck().
  status_t SetTo(const char* path, bool traverse = false);

  // B_OK exactly when the entry is set to a path.
  status_t InitCheck() const;
  // Whether anything is at the entry's path, a symbolic link included.
  bool Exists() const;
  // The stat of what is at the entry's path (of a symbolic link, the link
  // itself); B_NO_INIT when the entry is not set.
  status_t GetStat(struct stat* stat) const override;

  // Sets the entry to the name path within the open directory dir (B_BAD_VALUE
  // for an absolute or empty path, or a directory not open). A name not
  // followed is not looked up: the entry borrows dir's descriptor (where
  // Haiku's makes one of its own), so dir must outlive it. Any other path is
  // resolved as SetTo(path) resolves one. Returns InitCheck().
  status_t SetTo(const BDirectory* dir, const char* path, bool traverse = false);

  // Sets path to the entry's path: its directory's, every symbolic link and
  // ".." on the way resolved, then its name.
  status_t GetPath(BPath* path) const;
  // Opens dir on the entry's directory, through the entry's own descriptor
  // of it; B_ENTRY_NOT_FOUND for the root.
  status_t GetParent(BDirectory* dir) const;
  // Copies the entry's name into buffer, which holds B_FILE_NAME_LENGTH
  // bytes.
  status_t GetName(char* buffer) const;
  // Renames the entry to the name path in its own directory. With clobber,
  // an entry already there is replaced in one step; without it, anything
  // there, a symbolic link included, is left alone and gives B_FILE_EXISTS,
  // also when it appears during the rename, except on a file system that
  // can neither refuse to replace in the rename nor make a hard link: there,
  // as on Haiku, what appears between the stat of the name and the rename is
  // replaced. B_BAD_VALUE for anything but a plain name. A rename that fails
  // leaves the entry where it was; one that succeeds leaves the entry there.
  status_t Rename(const char* path, bool clobber = false);
  // The same, to the name path within the open directory dir, which must
  // then outlive the entry; B_CROSS_DEVICE_LINK when dir is on another file
  // system.
  status_t MoveTo(BDirectory* dir, const char* path = nullptr, bool clobber = false);
  // Removes the entry from its directory: a file, a symbolic link itself,
  // or an empty directory; a directory that holds anything gives
  // B_DIRECTORY_NOT_EMPTY. B_NO_INIT when the entry is not set.
  status_t Remove();

 private:
  // Forgets the entry, closing its directory if it is its own.
  void Unset();
  // Takes the directory and name of place, its descriptor now the entry's;
  // resolved says whether place->dir has every link on the way resolved.
  status_t Take(platform::EntryPlace* place, bool resolved);
  // Renames the entry to name in the open directory toFd, whose path is
  // toDir; the entry is then there.
  status_t MoveWithin(int toFd, const std::string& toDir, const char* name, bool clobber);
  status_t ChangeOwner(uid_t owner, gid_t group) override;
  status_t ChangePermissions(mode_t permissions) override;

  int dirFd_ = -1;
  bool ownsDir_ = false;   // false: the descriptor is a BDirectory's
  bool resolved_ = false;  // whether dir_ has no link on the way
  std::string dir_;        // the directory's BeOS path, "/" for the root's entries
  std::string name_;
  status_t status_ = B_NO_INIT;
};
