// Access ACLs, copied from one open file to another: the same on every
// build, over the host calls that each build makes its own way.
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

// An ACL as the system keeps it in an extended attribute: a 4-byte version,
// then 8 bytes an entry (a 16-bit tag, 16-bit permissions, a 32-bit id),
// little-endian.
constexpr size_t aclHeader = 4;
constexpr size_t aclEntry = 8;
constexpr unsigned groupEntry = 0x04;

unsigned tagAt(const std::string& acl, size_t entry) {
  const size_t at = aclHeader + entry * aclEntry;
  return static_cast<unsigned char>(acl[at]) | static_cast<unsigned char>(acl[at + 1]) << 8;
}

// Permissions take the low three bits of the 16-bit field.
void setPermissionsAt(std::string* acl, size_t entry, unsigned permissions) {
  (*acl)[aclHeader + entry * aclEntry + 2] = static_cast<char>(permissions);
  (*acl)[aclHeader + entry * aclEntry + 3] = 0;
}

size_t entriesOf(const std::string& acl) { return (acl.size() - aclHeader) / aclEntry; }

// Whether the system keeps acl as it is: a version and whole entries.
bool wellFormed(const std::string& acl) { return acl.size() >= aclHeader && (acl.size() - aclHeader) % aclEntry == 0; }

// Whether err means that the volume keeps no ACLs.
bool keepsNoAcls(int err) { return err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS; }

// A new descriptor of an open node, closed by the destructor.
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

// Reads the ACL name of fd into value: B_OK, B_ENTRY_NOT_FOUND when it has
// none, B_NOT_SUPPORTED when its volume keeps none, or the status of the
// failure.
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

// Removes the access ACL of fd, where it has one and its volume keeps them.
status_t removeAccessAcl(int fd) {
  if (host::fremovexattr(fd, accessAcl) == 0 || errno == ENODATA || keepsNoAcls(errno)) return B_OK;
  return host::statusOf(errno);
}

status_t setAccessAcl(int fd, const std::string& acl) {
  return host::fsetxattr(fd, accessAcl, acl.data(), acl.size()) < 0 ? host::statusOf(errno) : B_OK;
}

}  // namespace

status_t copyAccessAcl(BNode& from, BNode& to, bool ownGroup, bool* copied) {
  *copied = false;
  // Each descriptor is checked as soon as it is made, while errno still
  // says why it could not be.
  Descriptor source(from);
  if (source.fd() < 0) return host::statusOf(errno);
  Descriptor target(to);
  if (target.fd() < 0) return host::statusOf(errno);
  std::string acl;
  status_t status = readAcl(source.fd(), accessAcl, &acl);
  // The ACL that the directory's default ACL gave the new file is removed.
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

}  // namespace platform
