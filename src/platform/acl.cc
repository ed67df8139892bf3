// Access ACLs, copied from one open file to another: the same on every
// build, over the host calls that each build makes its own way.
#include <errno.h>

#include <vector>

#include "platform/host_calls.h"
#include "platform/system.h"

namespace platform {

namespace {

constexpr char accessAcl[] = "system.posix_acl_access";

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

// Reads the ACL of fd into value: B_OK, B_ENTRY_NOT_FOUND when it has
// none, B_NOT_SUPPORTED when its volume keeps none, or the status of the
// failure.
status_t readAcl(int fd, std::vector<char>* value) {
  for (;;) {
    ssize_t size = host::fgetxattr(fd, accessAcl, nullptr, 0);
    if (size >= 0) {
      value->resize(static_cast<size_t>(size));
      size = host::fgetxattr(fd, accessAcl, value->data(), value->size());
    }
    if (size >= 0) {
      value->resize(static_cast<size_t>(size));
      return B_OK;
    }
    // The ACL grew between the two reads: read it again.
    if (errno == ERANGE) continue;
    if (errno == ENODATA) return B_ENTRY_NOT_FOUND;
    return keepsNoAcls(errno) ? B_NOT_SUPPORTED : host::statusOf(errno);
  }
}

}  // namespace

status_t copyAccessAcl(BNode& from, BNode& to) {
  // Each descriptor is checked as soon as it is made, while errno still
  // says why it could not be.
  Descriptor source(from);
  if (source.fd() < 0) return host::statusOf(errno);
  Descriptor target(to);
  if (target.fd() < 0) return host::statusOf(errno);
  std::vector<char> acl;
  status_t status = readAcl(source.fd(), &acl);
  if (status == B_ENTRY_NOT_FOUND) {
    // The ACL that the directory's default ACL gave the new file is removed.
    if (host::fremovexattr(target.fd(), accessAcl) == 0 || errno == ENODATA || keepsNoAcls(errno)) return B_OK;
    return host::statusOf(errno);
  }
  if (status == B_NOT_SUPPORTED) return B_OK;
  if (status != B_OK) return status;
  if (host::fsetxattr(target.fd(), accessAcl, acl.data(), acl.size()) < 0) return host::statusOf(errno);
  return B_OK;
}

}  // namespace platform
