// What can be stat'ed: a node, or what is at an entry's path (a final
// symbolic link not followed).
#pragma once

#include <SupportDefs.h>
#include <sys/stat.h>
#include <sys/types.h>

class BStatable {
 public:
  virtual ~BStatable();

  // The host's stat of the node. A node that is not open returns the status
  // of its failed open (B_NO_INIT when it was never set); an entry that is
  // not set returns B_NO_INIT.
  virtual status_t GetStat(struct stat* stat) const = 0;

  // Whether the node is a regular file, a directory or a symbolic link;
  // false when it cannot be stat'ed.
  bool IsFile() const;
  bool IsDirectory() const;
  bool IsSymLink() const;

  // Sets the owner, the group, or the permission bits (the low 12 bits of
  // the mode).
  status_t SetOwner(uid_t owner);
  status_t SetGroup(gid_t group);
  status_t SetPermissions(mode_t permissions);
  // The node's data size in bytes.
  status_t GetSize(off_t* size) const;

 private:
  // Changes the owner and the group (-1 leaves either as it is), or the
  // permission bits.
  virtual status_t ChangeOwner(uid_t owner, gid_t group) = 0;
  virtual status_t ChangePermissions(mode_t permissions) = 0;
};
