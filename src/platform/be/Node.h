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

  status_t InitCheck() const;
  // Of a symbolic link, the link's own.
  status_t GetStat(struct stat* st) const override;

  // A final symbolic link is opened itself; an absolute or null path gives
  // B_BAD_VALUE.
  status_t SetTo(const BDirectory* dir, const char* path);
  void Unset();

  status_t Sync();  // fsync(2)
  // A new descriptor of the open node, for the caller to close; -1 with errno
  // set when there is none.
  int Dup();

  // Replaces the value, with offset NUL bytes before the data: the bytes
  // written, or B_BAD_VALUE past 40,960 bytes, or B_FILE_ERROR.
  ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer, size_t length);
  // Whatever type the attribute has: the bytes copied; or, the buffer left
  // untouched, B_ENTRY_NOT_FOUND, B_BAD_VALUE for an offset past the data or
  // past 40,960 bytes, the host's ERANGE for longer data, or B_FILE_ERROR.
  ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer, size_t length) const;
  // B_ENTRY_NOT_FOUND when there is no such attribute.
  status_t RemoveAttr(const char* name);
  // The same failures as ReadAttr's.
  status_t GetAttrInfo(const char* name, struct attr_info* info) const;
  // Into B_ATTR_NAME_LENGTH bytes; B_ENTRY_NOT_FOUND after the last. The names
  // are listed at the first call: the host's ERANGE when all its extended
  // attributes' names take over 10,240 bytes, its status where the volume
  // keeps none.
  status_t GetNextAttrName(char* buffer);

 protected:
  friend int platform::host::borrow(BNode& node);

  // Relative to dir, or without one as an absolute BeOS path.
  status_t OpenPath(const BDirectory* dir, const char* path, int flags);

  int fd_ = -1;
  status_t status_ = B_NO_INIT;

 private:
  // Forgets the attribute names listed too.
  void Close();
  // Forgets the value the last GetAttrInfo read, whose bytes stay until the
  // next one: whether it was name's.
  bool ForgetValue(const char* name = nullptr) const;
  status_t ChangeOwner(uid_t owner, gid_t group) override;
  status_t ChangePermissions(mode_t permissions) override;

  // A symbolic link is open as an O_PATH descriptor, through which no
  // attribute can be reached; Linux lets no user attribute onto a link.
  bool link_ = false;
  // The host's extended attribute names once listed, and the next one's offset.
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
