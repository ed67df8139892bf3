// Typed attributes, in the form Haiku's own tools use on a Linux host: BeOS
// attribute NAME is the extended attribute "user.haiku." and NAME, with "%"
// written "%%" and "/" written "%\"; its value is the type code as a 32-bit
// number in the host's byte order, then the data. Extended attributes
// outside "user.haiku." are no attributes of ours.
#include <Node.h>

#include <linux/limits.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <fs_attr.h>
#include "platform/posix/host.h"

using platform::hostCall;
using platform::HostCall;
using platform::statusFromErrno;

namespace {

constexpr size_t typeBytes = sizeof(type_code);

// The extended attribute's name, built on the stack: the ICBM reader reads
// two attributes of every contact.
class XattrName {
 public:
  explicit XattrName(const char* name) {
    static constexpr char prefix[] = "user.haiku.";
    size_t length = sizeof prefix - 1;
    std::memcpy(text_, prefix, length);
    for (; *name; ++name) {
      bool escaped = *name == '%' || *name == '/';
      if (length + (escaped ? 2 : 1) > XATTR_NAME_MAX) return;
      if (escaped) text_[length++] = '%';
      text_[length++] = *name == '/' ? '\\' : *name;
    }
    text_[length] = '\0';
    fits_ = true;
  }
  // A name the host would refuse fails as the host fails it.
  status_t InitCheck() const { return fits_ ? B_OK : statusFromErrno(ERANGE); }
  const char* c_str() const { return text_; }

 private:
  char text_[XATTR_NAME_MAX + 1];
  bool fits_ = false;
};

// An attribute's whole host value. One read into the small buffer serves
// the common case; only a longer value asks for its size and reads again.
struct Value {
  char small[256];
  std::vector<char> large;
  const char* bytes = small;
  size_t size = 0;
};

// A link has no attributes: Linux lets no user attribute onto one.
status_t readValue(int fd, bool link, const char* name, Value* value) {
  if (fd < 0) return B_NO_INIT;
  if (!name) return B_BAD_VALUE;
  if (link) return B_ENTRY_NOT_FOUND;
  XattrName xattr(name);
  if (xattr.InitCheck() != B_OK) return xattr.InitCheck();
  ssize_t got = hostCall(HostCall::GetXattr, fd, [&] {
    return fgetxattr(fd, xattr.c_str(), value->small, sizeof value->small);
  });
  // The value may grow between the size query and the read; ask again then.
  while (got < 0 && errno == ERANGE) {
    ssize_t size = hostCall(HostCall::GetXattr, fd, [&] { return fgetxattr(fd, xattr.c_str(), nullptr, 0); });
    if (size < 0) break;
    // Never 0: a read into no room would only ask for the size again.
    value->large.resize(std::max<size_t>(static_cast<size_t>(size), 1));
    got = hostCall(HostCall::GetXattr, fd, [&] {
      return fgetxattr(fd, xattr.c_str(), value->large.data(), value->large.size());
    });
    if (got >= 0) value->bytes = value->large.data();
  }
  // Missing is told apart from any failure to read, as Haiku tells it.
  if (got < 0) return errno == ENODATA ? B_ENTRY_NOT_FOUND : statusFromErrno(errno);
  // Too short to hold a type code: not an attribute, so it reads as missing.
  if (static_cast<size_t>(got) < typeBytes) return B_ENTRY_NOT_FOUND;
  value->size = static_cast<size_t>(got);
  return B_OK;
}

}  // namespace

ssize_t BNode::ReadAttr(const char* name, type_code, off_t offset, void* buffer,
                        size_t length) const {
  if (offset < 0 || (!buffer && length > 0)) return B_BAD_VALUE;
  Value value;
  status_t status = readValue(fd_, link_, name, &value);
  if (status != B_OK) return status;
  size_t dataSize = value.size - typeBytes;
  if (static_cast<uint64_t>(offset) >= dataSize) return 0;
  size_t count = std::min(length, dataSize - static_cast<size_t>(offset));
  if (count > 0) std::memcpy(buffer, value.bytes + typeBytes + offset, count);
  return static_cast<ssize_t>(count);
}

ssize_t BNode::WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
                         size_t length) {
  if (fd_ < 0) return B_NO_INIT;
  // A write replaces the whole value, so only offset 0 has a meaning.
  if (!name || offset != 0 || (!buffer && length > 0)) return B_BAD_VALUE;
  if (link_) return statusFromErrno(EPERM);
  XattrName xattr(name);
  if (xattr.InitCheck() != B_OK) return xattr.InitCheck();
  // The host refuses a value this long; refuse it before sizing a buffer.
  if (length > XATTR_SIZE_MAX - typeBytes) return statusFromErrno(E2BIG);

  char small[256];
  std::vector<char> large;
  char* value = small;
  if (typeBytes + length > sizeof small) {
    large.resize(typeBytes + length);
    value = large.data();
  }
  std::memcpy(value, &type, typeBytes);
  if (length > 0) std::memcpy(value + typeBytes, buffer, length);
  status_t status = platform::hostStatus(HostCall::SetXattr, fd_, [&] {
    return fsetxattr(fd_, xattr.c_str(), value, typeBytes + length, 0);
  });
  return status == B_OK ? static_cast<ssize_t>(length) : status;
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info) const {
  if (!info) return B_BAD_VALUE;
  Value value;
  status_t status = readValue(fd_, link_, name, &value);
  if (status != B_OK) return status;
  std::memcpy(&info->type, value.bytes, typeBytes);
  info->size = static_cast<off_t>(value.size - typeBytes);
  return B_OK;
}
