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
  BEntry(const char* path, bool traverse = false);
  BEntry(const BDirectory* dir, const char* path, bool traverse = false);
  virtual ~BEntry();
  BEntry(const BEntry&) = delete;
  BEntry& operator=(const BEntry&) = delete;

  // Sets the entry to path: its directory, held open, and its name there,
  // which need not exist. With traverse, links are followed one name at a
  // time within the root to the last one's target (B_ENTRY_NOT_FOUND for a
  // link to nothing, B_LINK_LIMIT past 40 links). Returns InitCheck().
  status_t SetTo(const char* path, bool traverse = false);

  status_t InitCheck() const;
  // A symbolic link counts, wherever it leads.
  bool Exists() const;
  // Of a symbolic link, the link itself.
  status_t GetStat(struct stat* stat) const override;

  // A name not followed is not looked up: the entry borrows dir's descriptor
  // (Haiku's makes one of its own, which would cost two calls a file), so
  // dir must outlive it. Any other path is resolved as SetTo(path) resolves
  // one. B_BAD_VALUE for an absolute or empty path or a directory not open.
  status_t SetTo(const BDirectory* dir, const char* path, bool traverse = false);

  // Every symbolic link and ".." on the way resolved, then the name.
  status_t GetPath(BPath* path) const;
  // Through the entry's own descriptor of it; B_ENTRY_NOT_FOUND for the root.
  status_t GetParent(BDirectory* dir) const;
  // buffer holds B_FILE_NAME_LENGTH bytes.
  status_t GetName(char* buffer) const;
  // Renames the entry within its directory to the plain name path, the entry
  // following it. Without clobber, anything there, a link included, is left
  // alone with B_FILE_EXISTS, also when it appears during the rename, except
  // where the file system can neither refuse to replace in a rename nor make
  // a hard link: there, as on Haiku, what appears after the stat is replaced.
  status_t Rename(const char* path, bool clobber = false);
  // The same into the open directory dir, which must then outlive the entry.
  status_t MoveTo(BDirectory* dir, const char* path = nullptr, bool clobber = false);
  // A file, a symbolic link itself, or an empty directory.
  status_t Remove();

 private:
  // Closes the directory if it is the entry's own.
  void Unset();
  // The entry takes place's descriptor; resolved: place->dir has no link on
  // the way.
  status_t Take(platform::EntryPlace* place, bool resolved);
  // toDir is the BeOS path of toFd.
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
