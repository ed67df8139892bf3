// What can be stat'ed: a node, or what is at an entry's path (a final
// symbolic link not followed).
#pragma once

#include <SupportDefs.h>
#include <sys/stat.h>
#include <sys/types.h>

class BStatable {
 public:
  virtual ~BStatable();

  virtual status_t GetStat(struct stat* stat) const = 0;

  // False also when it cannot be stat'ed.
  bool IsFile() const;
  bool IsDirectory() const;
  bool IsSymLink() const;

  status_t SetOwner(uid_t owner);
  status_t SetGroup(gid_t group);
  // The low 12 bits of the mode, as chmod(2) takes them.
  status_t SetPermissions(mode_t permissions);
  // The data size in bytes.
  status_t GetSize(off_t* size) const;

 private:
  // -1 leaves the owner or the group as it is, as for chown(2).
  virtual status_t ChangeOwner(uid_t owner, gid_t group) = 0;
  virtual status_t ChangePermissions(mode_t permissions) = 0;
};
