// Directories, entries, nodes and files with typed attributes.
//
// Every path is an absolute path of the BeOS file system; the layer places
// its root beneath the host directory named by ROSTERHOP_ROOT (the host's
// own "/" when that is unset or empty). Nothing above this layer sees a
// host path. Attribute NAME of type T with bytes B is the extended attribute
// "user.NAME" holding T's four bytes, most significant first, then B.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "platform/Errors.h"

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

class BFile : public BNode {
 public:
  BFile();
  BFile(const char* path, uint32_t openMode);

  // Opens path in openMode (B_READ_ONLY, B_WRITE_ONLY or B_READ_WRITE, with
  // B_CREATE_FILE, B_ERASE_FILE and B_FAIL_IF_EXISTS as wanted); new files
  // get permissions (0666 unless given) less the umask. B_FAIL_IF_EXISTS
  // creates the file, and gives B_FILE_EXISTS for anything already at the
  // path, a link included. Returns InitCheck().
  status_t SetTo(const char* path, uint32_t openMode, mode_t permissions = 0666);
  using BNode::SetTo;

  // Reads up to size bytes at the current position, which moves on; the
  // count (0 at end of file), or a negative status.
  ssize_t Read(void* buffer, size_t size);
  // Writes size bytes at the current position, which moves on; the count
  // written (short only on failure part way), or a negative status. What
  // was written is in the file when it returns.
  ssize_t Write(const void* buffer, size_t size);
  // The file's size in bytes.
  status_t GetSize(off_t* size) const;
};

class BEntry {
 public:
  BEntry();
  BEntry(const char* path, bool traverse = false);
  ~BEntry();
  BEntry(const BEntry&) = delete;
  BEntry& operator=(const BEntry&) = delete;

  // Names path; B_OK when the path's directory exists (the entry itself
  // need not). A final link is never followed: traverse true gives
  // B_BAD_VALUE. Returns InitCheck().
  status_t SetTo(const char* path, bool traverse = false);
  // Releases the entry; it may be set again.
  void Unset();
  status_t InitCheck() const;

  // Whether an entry exists at the path named.
  bool Exists() const;
  // Whether the path names a directory, a final link followed.
  bool IsDirectory() const;
  // Copies the leaf name, at most 255 bytes and a NUL, into a buffer of 256.
  status_t GetName(char* buffer) const;
  // Moves the entry to the absolute path; with clobber an entry there is
  // replaced in one step, without it an existing one gives B_FILE_EXISTS.
  // The entry then names the new path.
  status_t Rename(const char* path, bool clobber = false);
  // Removes the entry from its directory (files and links only).
  status_t Remove();

  // The BeOS path the entry names ("" when unset).
  const char* Path() const;

 private:
  friend class BNode;
  friend class BDirectory;
  struct Data;
  Data* data_;
};

class BDirectory : public BNode {
 public:
  BDirectory();
  // Opens the directory at path for reading its entries.
  explicit BDirectory(const char* path);
  ~BDirectory() override;

  // Opens the directory at path; returns InitCheck().
  status_t SetTo(const char* path);
  using BNode::SetTo;

  // The number of entries GetNextEntry yields ("." and ".." never count),
  // or a negative status when the directory is not open. The entries then
  // start again at the first.
  int32_t CountEntries();
  // Starts the entries again at the first.
  status_t Rewind();
  // Sets entry to the next entry, its path the directory's, "/" and the
  // name (traverse true gives B_BAD_VALUE, as for BEntry::SetTo);
  // B_ENTRY_NOT_FOUND after the last, the entry then unset. The order is
  // the host file system's.
  status_t GetNextEntry(BEntry* entry, bool traverse = false);

  // Creates the directory at the absolute path (its parent must exist),
  // whatever this object is set to: B_OK, B_FILE_EXISTS or another status.
  // dir, when not null, is set to the new directory.
  status_t CreateDirectory(const char* path, BDirectory* dir);

 private:
  status_t Open(const char* path) override;
  void Release() override;

  struct Listing;
  Listing* listing_ = nullptr;
};
