// Nodes: files, directories and symbolic links, with their typed attributes.
//
// Every path is an absolute path of the BeOS file system; on Linux the
// layer resolves it within the host directory named by ROSTERHOP_ROOT.
#pragma once

#include <Statable.h>

#include <string>
#include <vector>

class BDirectory;
class BNode;
struct attr_info;
namespace platform::host {
int borrow(BNode& node);
}

class BNode : public BStatable {
 public:
  BNode();
  virtual ~BNode();
  BNode(const BNode&) = delete;
  BNode& operator=(const BNode&) = delete;

  // B_OK exactly when a node is open.
  status_t InitCheck() const;
  // The stat of the node itself (of a symbolic link, the link's own).
  status_t GetStat(struct stat* st) const override;

  // Opens the node at path relative to dir; a final symbolic link is opened
  // itself, not followed. An absolute or null path gives B_BAD_VALUE.
  // Returns InitCheck().
  status_t SetTo(const BDirectory* dir, const char* path);
  // Closes the node; the object may be set again.
  void Unset();

  // Flushes the node's data and metadata to the device (fsync).
  status_t Sync();
  // A new descriptor of the open node, for the caller to close; -1 when no
  // node is open or the host refuses one (errno then says why).
  int Dup();

  // Replaces the attribute's value with this type and these bytes, after
  // offset NUL bytes: the number of bytes written, or a negative status:
  // B_BAD_VALUE when offset and length reach past 40,960 bytes, B_FILE_ERROR
  // when no node is open.
  ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer, size_t length);
  // Copies at most length bytes of the attribute's data, from offset on,
  // into buffer, whatever type the attribute has: the number of bytes
  // copied, or a negative status with the buffer untouched:
  // B_ENTRY_NOT_FOUND when there is no such attribute, B_BAD_VALUE for an
  // offset past the end of its data or for offset and length past 40,960
  // bytes, the host's ERANGE for data longer than that, B_FILE_ERROR when no
  // node is open.
  ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer, size_t length) const;
  // Removes the attribute: B_OK, B_ENTRY_NOT_FOUND when there is no such
  // attribute, B_FILE_ERROR when no node is open.
  status_t RemoveAttr(const char* name);
  // The attribute's type and data size; B_ENTRY_NOT_FOUND when there is no
  // such attribute, and the same statuses as ReadAttr for data too long and
  // when no node is open.
  status_t GetAttrInfo(const char* name, struct attr_info* info) const;
  // Copies the name of the node's next attribute into buffer, which holds
  // B_ATTR_NAME_LENGTH bytes; B_ENTRY_NOT_FOUND after the last. The names
  // are listed once, at the first call, and a failure of that listing is
  // returned: the host's ERANGE when the names, those of other extended
  // attributes included, take over 10,240 bytes, the host's status where the
  // volume keeps no attributes. B_FILE_ERROR when no node is open.
  status_t GetNextAttrName(char* buffer);

 protected:
  friend int platform::host::borrow(BNode& node);

  // Opens path with these open(2) flags: relative to dir when dir is not
  // null, otherwise as an absolute BeOS path. Returns InitCheck().
  status_t OpenPath(const BDirectory* dir, const char* path, int flags);

  int fd_ = -1;
  status_t status_ = B_NO_INIT;

 private:
  // Closes the descriptor and forgets the attribute names listed; the
  // destructor calls it too.
  void Close();
  // Forgets the value the last GetAttrInfo read, whose bytes stay until the
  // next one: whether it was name's.
  bool ForgetValue(const char* name = nullptr) const;
  status_t ChangeOwner(uid_t owner, gid_t group) override;
  status_t ChangePermissions(mode_t permissions) override;

  // A symbolic link is open as an O_PATH descriptor, through which no
  // attribute can be reached; Linux lets no user attribute onto a link.
  bool link_ = false;
  // The host's list of extended attribute names, once listed, and the
  // offset of the next name in it.
  std::vector<char> attrNames_;
  size_t attrNext_ = 0;
  bool attrsListed_ = false;
  // On the host GetAttrInfo reads the whole value, as ReadAttr does, so the
  // value it read serves a ReadAttr of the same attribute right after it;
  // every other call on the node forgets it.
  mutable std::string valueName_;
  mutable std::vector<char> value_;
  mutable bool valueHeld_ = false;
};
