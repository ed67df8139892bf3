// Nodes: what a path names, with its typed attributes.
//
// Every path is an absolute path of the BeOS file system; on Linux the
// layer resolves it within the host directory named by ROSTERHOP_ROOT.
#pragma once

#include <vector>

#include <Statable.h>

class BDirectory;
struct attr_info;

class BNode : public BStatable {
 public:
  BNode();
  virtual ~BNode();
  BNode(const BNode&) = delete;
  BNode& operator=(const BNode&) = delete;

  // B_OK exactly when a node is open.
  status_t InitCheck() const;
  // The status of the node itself (of a link, the link's).
  status_t GetStat(struct stat* st) const override;

  // Opens the node at path relative to dir, a final link itself; an
  // absolute path, like a null one, gives B_BAD_VALUE. Returns InitCheck().
  status_t SetTo(const BDirectory* dir, const char* path);
  // Releases the node; the object may be set again.
  void Unset();

  // Flushes the node's data and metadata to the device.
  status_t Sync();
  // A new descriptor of the open node, the caller's to close; -1 when no
  // node is open or none can be had (errno then says why).
  int Dup();

  // The attribute then holds exactly these bytes under this type, after
  // offset zero bytes; the count written, or a negative status: B_BAD_VALUE
  // when offset and length reach past 40,960 bytes, B_FILE_ERROR when no
  // node is open.
  ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
                    size_t length);
  // Copies at most length bytes of the attribute's data from offset into
  // buffer, whatever type it carries; the count, or a negative status (the
  // buffer untouched): B_ENTRY_NOT_FOUND when it is missing, B_BAD_VALUE for
  // an offset past its data or offset and length past 40,960 bytes, the
  // host's ERANGE for data longer than that, B_FILE_ERROR when no node is
  // open.
  ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer,
                   size_t length) const;
  // The attribute's type and data size; B_ENTRY_NOT_FOUND when missing, as
  // ReadAttr for data too long and no node.
  status_t GetAttrInfo(const char* name, struct attr_info* info) const;
  // Copies the name of the node's next attribute into buffer (room for
  // B_ATTR_NAME_LENGTH bytes); B_ENTRY_NOT_FOUND after the last. The names
  // are listed once, at the first call: a failure to list them is given
  // (the host's ERANGE when they take over 10,240 bytes, with other extended
  // attributes' names; the host's status where the volume has no
  // attributes). B_FILE_ERROR when no node is open.
  status_t GetNextAttrName(char* buffer);

 protected:
  // Opens path with these open(2) flags: relative to dir when dir is not
  // null, else an absolute BeOS path. Returns InitCheck().
  status_t OpenPath(const BDirectory* dir, const char* path, int flags);

  int fd_ = -1;
  status_t status_ = B_NO_INIT;

 private:
  // Closes what is open, without a word to any subclass.
  void Close();
  status_t ChangeOwner(uid_t owner, gid_t group) override;
  status_t ChangePermissions(mode_t permissions) override;

  // A link is held by a descriptor that names it but cannot reach its
  // attributes; it has none that a user may set.
  bool link_ = false;
  // The host's list of extended attribute names, once taken, and where the
  // next name starts in it.
  std::vector<char> attrNames_;
  size_t attrNext_ = 0;
  bool attrsListed_ = false;
};
