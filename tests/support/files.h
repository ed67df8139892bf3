// Host files as tests, fuzz targets and the benchmark make them and read
// them back, with plain host calls that never pass through the tool's own
// layer. Every failure throws std::runtime_error naming the path.
#pragma once

#include <sys/types.h>

#include <set>
#include <string>

// Where temporary files go: $TMPDIR, or /tmp when it is unset or empty.
std::string temporaryDirectory();

// Creates the directory and every missing parent.
void makeDirs(const std::string& hostPath);
// Removes path and everything beneath it, giving back first any bits a test
// took away; nothing happens when it is not there.
void removeTree(const std::string& hostPath);
// The whole content of a file; replacing a file with exactly these bytes.
std::string readWhole(const std::string& hostPath);
void writeWhole(const std::string& hostPath, const std::string& bytes);
// Whether anything, a dangling link too, is at the path.
bool existsAt(const std::string& hostPath);

// The raw value of the extended attribute xattrName of a host path, with
// getxattr(2) itself; false when it is missing. Setting one with setxattr(2).
bool readRawXattr(const std::string& hostPath, const std::string& xattrName, std::string* value);
void writeRawXattr(const std::string& hostPath, const std::string& xattrName, const std::string& value);

// An ACL as the kernel keeps it in "system.posix_acl_access" (or
// "system.posix_acl_default", a directory's ACL for new files): the owner's,
// the group's and others' permissions (0 to 7, as in a mode), and one more
// user's, with a mask that lets both that user's and the group's through.
std::string aclGranting(int owner, int group, int other, uid_t user, int userPermissions);

// Where the kernel keeps a file's access ACL, and that ACL raw, or "" where
// the file has none.
inline const std::string accessAcl = "system.posix_acl_access";
std::string accessAclOf(const std::string& hostPath);

// The names in a host directory.
std::set<std::string> entriesOf(const std::string& hostDir);
// Every host path beneath a directory, the directory's own among them; a
// link is not followed.
std::set<std::string> everyPathIn(const std::string& hostDir);
// The permission bits of a host path.
mode_t permissionsOf(const std::string& hostPath);

// Makes a host file or directory immutable for as long as the object lives,
// so that nobody, root included, can change or remove it (nor, in a
// directory, make or remove an entry); set() is false where the file system
// cannot, or the process may not. With appendOnly, append-only instead (as
// chattr +a): a directory then takes new entries but lets none go.
class Immutable {
 public:
  explicit Immutable(const std::string& hostPath, bool appendOnly = false);
  ~Immutable();
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  bool set() const { return set_; }

 private:
  bool setFlag(bool on);

  std::string path_;
  int flag_;
  bool set_ = false;
};
