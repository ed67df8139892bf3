// Access ACLs copied between open files, and what a directory gives the
// files made in it or lets out of it: shared by every build, over the host
// calls each build makes its own way.
#include <Errors.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/host_calls.h"
#include "platform/system.h"

namespace platform {

namespace {

constexpr char accessAcl[] = "system.posix_acl_access";
constexpr char defaultAcl[] = "system.posix_acl_default";

// The extended attribute's form: a 4-byte version, then 8 bytes an entry (a
// 16-bit tag, 16-bit permissions, a 32-bit id), little-endian.
constexpr size_t aclHeader = 4;
constexpr size_t aclEntry = 8;
enum AclTag : unsigned { ownerEntry = 0x01, groupEntry = 0x04, maskEntry = 0x10, otherEntry = 0x20 };

unsigned tagAt(const std::string& acl, size_t entry) {
  const size_t at = aclHeader + entry * aclEntry;
  return static_cast<unsigned char>(acl[at]) | static_cast<unsigned char>(acl[at + 1]) << 8;
}

unsigned permissionsAt(const std::string& acl, size_t entry) {
  return static_cast<unsigned char>(acl[aclHeader + entry * aclEntry + 2]) & 07;
}

void setPermissionsAt(std::string* acl, size_t entry, unsigned permissions) {
  (*acl)[aclHeader + entry * aclEntry + 2] = static_cast<char>(permissions);
  (*acl)[aclHeader + entry * aclEntry + 3] = 0;
}

size_t entriesOf(const std::string& acl) { return (acl.size() - aclHeader) / aclEntry; }

// A version and whole entries.
bool wellFormed(const std::string& acl) { return acl.size() >= aclHeader && (acl.size() - aclHeader) % aclEntry == 0; }

// Limits the default ACL acl by a create's mode as the kernel does: the
// owner entry, the mask (or, without one, the owning group's) and other,
// each ANDed with the mode's bits for them. Returns the bits that follow;
// *named says whether an entry beyond those three remains, which the kernel
// keeps as the file's access ACL.
mode_t limitByMode(std::string* acl, mode_t mode, bool* named) {
  *named = false;
  size_t group = entriesOf(*acl), mask = group;
  mode_t bits = 0;
  for (size_t entry = 0; entry < entriesOf(*acl); ++entry) {
    switch (tagAt(*acl, entry)) {
      case ownerEntry:
        setPermissionsAt(acl, entry, permissionsAt(*acl, entry) & (mode >> 6));
        bits |= permissionsAt(*acl, entry) << 6;
        break;
      case otherEntry:
        setPermissionsAt(acl, entry, permissionsAt(*acl, entry) & mode);
        bits |= permissionsAt(*acl, entry);
        break;
      case groupEntry:
        group = entry;
        break;
      case maskEntry:
        mask = entry;
        *named = true;
        break;
      default:
        *named = true;
    }
  }
  const size_t limited = mask < entriesOf(*acl) ? mask : group;
  if (limited < entriesOf(*acl)) {
    setPermissionsAt(acl, limited, permissionsAt(*acl, limited) & (mode >> 3));
    bits |= permissionsAt(*acl, limited) << 3;
  }
  return bits;
}

bool keepsNoAcls(int err) { return err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS; }

class Descriptor {
 public:
  explicit Descriptor(BNode& node) : fd_(host::dup(node)) {}
  ~Descriptor() {
    if (fd_ >= 0) host::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// B_OK, B_ENTRY_NOT_FOUND when fd has no ACL name, B_NOT_SUPPORTED when its
// volume keeps none, or the status of the failure.
status_t readAcl(int fd, const char* name, std::string* value) {
  for (;;) {
    ssize_t size = host::fgetxattr(fd, name, nullptr, 0);
    if (size >= 0) {
      value->resize(static_cast<size_t>(size));
      size = host::fgetxattr(fd, name, value->data(), value->size());
    }
    if (size >= 0) {
      value->resize(static_cast<size_t>(size));
      return wellFormed(*value) ? B_OK : B_BAD_VALUE;
    }
    // The ACL grew between the two reads: read it again.
    if (errno == ERANGE) continue;
    if (errno == ENODATA) return B_ENTRY_NOT_FOUND;
    return keepsNoAcls(errno) ? B_NOT_SUPPORTED : host::statusOf(errno);
  }
}

// B_OK also where there is none to remove.
status_t removeAccessAcl(int fd) {
  if (host::fremovexattr(fd, accessAcl) == 0 || errno == ENODATA || keepsNoAcls(errno)) return B_OK;
  return host::statusOf(errno);
}

status_t setAccessAcl(int fd, const std::string& acl) {
  return host::fsetxattr(fd, accessAcl, acl.data(), acl.size()) < 0 ? host::statusOf(errno) : B_OK;
}

}  // namespace

// umask(2) cannot read the mask without setting it.
mode_t host::umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

bool isAppendOnly(BNode& node) {
  Descriptor dir(node);
  return dir.fd() >= 0 && host::isAppendOnly(dir.fd());
}

status_t copyAccessAcl(BNode& from, BNode& to, bool ownGroup, bool* copied) {
  *copied = false;
  // Each checked at once, while errno says why it failed.
  Descriptor source(from);
  if (source.fd() < 0) return host::statusOf(errno);
  Descriptor target(to);
  if (target.fd() < 0) return host::statusOf(errno);
  std::string acl;
  status_t status = readAcl(source.fd(), accessAcl, &acl);
  // What the directory's default ACL gave the new file goes.
  if (status == B_ENTRY_NOT_FOUND) return removeAccessAcl(target.fd());
  if (status == B_NOT_SUPPORTED) return B_OK;
  if (status != B_OK) return status;
  if (!ownGroup) {
    for (size_t entry = 0; entry < entriesOf(acl); ++entry)
      if (tagAt(acl, entry) == groupEntry) setPermissionsAt(&acl, entry, 0);
  }
  if ((status = setAccessAcl(target.fd(), acl)) == B_OK) *copied = true;
  return status;
}

status_t DirectoryDefaults::Read(BNode& directory) {
  Descriptor dir(directory);
  if (dir.fd() < 0) return host::statusOf(errno);
  struct stat st;
  if (host::fstat(dir.fd(), &st) < 0) return host::statusOf(errno);
  group_ = host::groupOfNewFile(st);
  ownGroup_ = getegid();
  status_t status = readAcl(dir.fd(), defaultAcl, &acl_);
  hasAcl_ = status == B_OK;
  return status == B_ENTRY_NOT_FOUND || status == B_NOT_SUPPORTED ? B_OK : status;
}

status_t DirectoryDefaults::GiveTo(BNode& file) const {
  Descriptor target(file);
  if (target.fd() < 0) return host::statusOf(errno);
  struct stat st;
  if (host::fstat(target.fd(), &st) < 0) return host::statusOf(errno);
  if (st.st_gid != group_ && host::fchown(target.fd(), static_cast<uid_t>(-1), group_) < 0)
    return host::statusOf(errno);
  // With a default ACL the umask is not applied; the mode limits the ACL.
  const mode_t mode = host::createMode();
  std::string acl = acl_;
  bool named = false;
  const mode_t bits = hasAcl_ ? limitByMode(&acl, mode, &named) : mode & ~host::umask();
  status_t status = named ? setAccessAcl(target.fd(), acl) : removeAccessAcl(target.fd());
  if (status != B_OK) return status;
  // The bits follow from the ACL, whose mask they leave as it is.
  if (host::fchmod(target.fd(), bits) < 0 && !keepsNoAcls(errno)) return host::statusOf(errno);
  return B_OK;
}

}  // namespace platform
