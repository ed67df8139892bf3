// Nodes: what a path names, with its typed attributes.
//
// Every path is an absolute path of the BeOS file system; on Linux the
// layer places its root beneath the host directory named by ROSTERHOP_ROOT.
#pragma once

#include <sys/stat.h>

#include <Errors.h>
#include <StorageDefs.h>
#include <SupportDefs.h>

class BEntry;

struct attr_info {
  type_code type;
  off_t size;  // bytes of data, the type bytes not counted
};

class BNode {
 public:
  BNode();
  // Opens the node at path, following a final link.
  explicit BNode(const char* path);
  virtual ~BNode();
  BNode(const BNode&) = delete;
  BNode& operator=(const BNode&) = delete;

  // Opens the node at path, following a final link; returns InitCheck().
  status_t SetTo(const char* path);
  // Opens the node that entry names; returns InitCheck().
  status_t SetTo(const BEntry* entry);
  // Releases the node; the object may be set again.
  void Unset();
  // B_OK exactly when a node is open.
  status_t InitCheck() const;

  // Copies at most length bytes of the attribute's data from offset into
  // buffer, whatever type it carries; the count, or a negative status (the
  // buffer untouched) when it is missing or the node is not open.
  ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer,
                   size_t length) const;
  // The attribute then holds exactly these bytes under this type (offset 0);
  // the count written, or a negative status.
  ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
                    size_t length);
  // The attribute's type and data size, or a negative status when missing.
  status_t GetAttrInfo(const char* name, attr_info* info) const;

  // What the host knows of the open node: its type, identity, size...
  status_t GetStat(struct stat* st) const;

  // Flushes the node's data and metadata to the device.
  status_t Sync();
  // Permission bits (the low 12 bits of the mode), owner and group.
  status_t GetPermissions(mode_t* permissions) const;
  status_t SetPermissions(mode_t permissions);
  status_t GetOwner(uid_t* owner) const;
  status_t SetOwner(uid_t owner);
  status_t GetGroup(gid_t* group) const;
  status_t SetGroup(gid_t group);

 protected:
  // Opens the host path with these open(2) flags; returns InitCheck().
  status_t OpenHost(const char* hostPath, int flags, mode_t mode = 0666);
  // The same for a BeOS path.
  status_t OpenPath(const char* path, int flags, mode_t mode = 0666);

  int fd_ = -1;
  status_t status_ = B_NO_INIT;

 private:
  // Opens path the way this kind of node is opened by SetTo.
  virtual status_t Open(const char* path);
  // Lets go of what this kind of node holds besides its descriptor.
  virtual void Release() {}
};
