// Typed attributes, in the form Haiku's own tools use on a Linux host: BeOS
// attribute NAME is the extended attribute "user.haiku." and NAME, with "%"
// written "%%" and "/" written "%\"; its value is the type code as a 32-bit
// number in the host's byte order, then the data. Extended attributes
// outside "user.haiku." are not BeOS attributes and are left alone. The
// limits are those of Haiku's host kit: at most 40,960 bytes of data in an
// attribute and 10,240 bytes in the host's list of a node's extended
// attribute names.
#include <Node.h>
#include <StorageDefs.h>
#include <fs_attr.h>
#include <linux/limits.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/posix/host.h"

using platform::hostCall;
using platform::HostCall;
using platform::statusFromErrno;

namespace {

constexpr size_t typeBytes = sizeof(type_code);
constexpr size_t maxDataBytes = 40960;
constexpr size_t maxListingBytes = 10240;
constexpr char attributePrefix[] = "user.haiku.";
constexpr size_t attributePrefixLength = sizeof attributePrefix - 1;

// The name of a BeOS attribute's extended attribute, built on the stack
// rather than allocated, since the ICBM reader reads two attributes of
// every contact.
class XattrName {
 public:
  explicit XattrName(const char* name) {
    size_t length = attributePrefixLength;
    std::memcpy(name_, attributePrefix, length);
    for (; *name; ++name) {
      bool escaped = *name == '%' || *name == '/';
      if (length + (escaped ? 2 : 1) > XATTR_NAME_MAX) return;
      if (escaped) name_[length++] = '%';
      name_[length++] = *name == '/' ? '\\' : *name;
    }
    name_[length] = '\0';
    fits_ = true;
  }
  // A name too long for the host fails with the host's ERANGE.
  status_t InitCheck() const { return fits_ ? B_OK : statusFromErrno(ERANGE); }
  const char* c_str() const { return name_; }

 private:
  char name_[XATTR_NAME_MAX + 1];
  bool fits_ = false;
};

// The whole value of an extended attribute. One read into the small buffer
// serves the common case; only a longer value has its size asked for and is
// read again.
struct XattrValue {
  char small[256];
  std::vector<char> large;
  const char* bytes = small;
  size_t size = 0;
};

// A symbolic link has no attributes: Linux lets no user attribute onto one.
// Data over the most an attribute holds cannot be read, and fails with
// ERANGE, as the host fails a value larger than the buffer given.
status_t readXattrValue(int fd, bool link, const char* name, XattrValue* value) {
  if (link) return B_ENTRY_NOT_FOUND;
  XattrName xattr(name);
  if (xattr.InitCheck() != B_OK) return xattr.InitCheck();
  ssize_t got =
      hostCall(HostCall::GetXattr, fd, [&] { return fgetxattr(fd, xattr.c_str(), value->small, sizeof value->small); });
  // The value may grow between the size query and the read; the size is
  // then asked for again.
  while (got < 0 && errno == ERANGE) {
    ssize_t size = hostCall(HostCall::GetXattr, fd, [&] { return fgetxattr(fd, xattr.c_str(), nullptr, 0); });
    if (size < 0) break;
    if (static_cast<size_t>(size) > typeBytes + maxDataBytes) return statusFromErrno(ERANGE);
    // Never 0 bytes: a read into an empty buffer would only return the size
    // again.
    value->large.resize(std::max<size_t>(static_cast<size_t>(size), 1));
    got = hostCall(HostCall::GetXattr, fd,
                   [&] { return fgetxattr(fd, xattr.c_str(), value->large.data(), value->large.size()); });
    if (got >= 0) value->bytes = value->large.data();
  }
  // A missing attribute is distinguished from a failed read, as Haiku does.
  if (got < 0) return statusFromErrno(errno == ENODATA ? ENOENT : errno);
  // A value too short to hold a type code is not an attribute, so it reads
  // as missing.
  if (static_cast<size_t>(got) < typeBytes) return B_ENTRY_NOT_FOUND;
  value->size = static_cast<size_t>(got);
  return B_OK;
}

// Copies the BeOS name of the extended attribute xattr into name, a buffer
// of B_ATTR_NAME_LENGTH bytes: false for an extended attribute outside
// "user.haiku." or with an invalid escape.
bool beosAttributeName(const char* xattr, char* name) {
  if (std::strncmp(xattr, attributePrefix, attributePrefixLength) != 0) return false;
  size_t length = 0;
  for (const char* at = xattr + attributePrefixLength; *at; ++at) {
    char c = *at;
    if (c == '%') {
      c = *++at;
      if (c == '\\')
        c = '/';
      else if (c != '%')
        return false;
    }
    // The host's names are shorter than a BeOS name may be, so this never
    // cuts one.
    if (length < B_ATTR_NAME_LENGTH - 1) name[length++] = c;
  }
  name[length] = '\0';
  return true;
}

}  // namespace

// As Haiku's: an offset past the end of the data is invalid, and so is a
// read that would reach past the most an attribute holds, whatever the
// attribute's size.
ssize_t BNode::ReadAttr(const char* name, type_code, off_t offset, void* buffer, size_t length) const {
  const bool held = ForgetValue(name);
  if (fd_ < 0) return B_FILE_ERROR;
  if (!name || !buffer || offset < 0 || length > maxDataBytes || static_cast<uint64_t>(offset) > maxDataBytes - length)
    return B_BAD_VALUE;
  XattrValue value;
  if (held) {
    value.bytes = value_.data();
    value.size = value_.size();
  } else if (status_t status = readXattrValue(fd_, link_, name, &value); status != B_OK) {
    return status;
  }
  size_t dataSize = value.size - typeBytes;
  if (static_cast<uint64_t>(offset) > dataSize) return B_BAD_VALUE;
  size_t count = std::min(length, dataSize - static_cast<size_t>(offset));
  if (count > 0) std::memcpy(buffer, value.bytes + typeBytes + offset, count);
  return static_cast<ssize_t>(count);
}

ssize_t BNode::WriteAttr(const char* name, type_code type, off_t offset, const void* buffer, size_t length) {
  ForgetValue();
  if (fd_ < 0) return B_FILE_ERROR;
  if (!name || !buffer || offset < 0 || length > maxDataBytes || static_cast<uint64_t>(offset) > maxDataBytes - length)
    return B_BAD_VALUE;
  if (link_) return statusFromErrno(EPERM);
  XattrName xattr(name);
  if (xattr.InitCheck() != B_OK) return xattr.InitCheck();

  // The whole value is replaced: the type, offset NUL bytes, then the data.
  const size_t size = typeBytes + static_cast<size_t>(offset) + length;
  char small[256];
  std::vector<char> large;
  char* value = small;
  if (size > sizeof small) {
    large.resize(size);
    value = large.data();
  }
  std::memcpy(value, &type, typeBytes);
  std::memset(value + typeBytes, 0, static_cast<size_t>(offset));
  if (length > 0) std::memcpy(value + typeBytes + offset, buffer, length);
  status_t status =
      platform::hostStatus(HostCall::SetXattr, fd_, [&] { return fsetxattr(fd_, xattr.c_str(), value, size, 0); });
  return status == B_OK ? static_cast<ssize_t>(length) : status;
}

status_t BNode::RemoveAttr(const char* name) {
  ForgetValue();
  if (fd_ < 0) return B_FILE_ERROR;
  if (!name) return B_BAD_VALUE;
  if (link_) return B_ENTRY_NOT_FOUND;
  XattrName xattr(name);
  if (xattr.InitCheck() != B_OK) return xattr.InitCheck();
  if (hostCall(HostCall::RemoveXattr, fd_, [&] { return fremovexattr(fd_, xattr.c_str()); }) == 0) return B_OK;
  return statusFromErrno(errno == ENODATA ? ENOENT : errno);
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info) const {
  ForgetValue();
  if (fd_ < 0) return B_FILE_ERROR;
  if (!name || !info) return B_BAD_VALUE;
  XattrValue value;
  status_t status = readXattrValue(fd_, link_, name, &value);
  if (status != B_OK) return status;
  std::memcpy(&info->type, value.bytes, typeBytes);
  info->size = static_cast<off_t>(value.size - typeBytes);
  valueName_ = name;
  value_.assign(value.bytes, value.bytes + value.size);
  valueHeld_ = true;
  return B_OK;
}

bool BNode::ForgetValue(const char* name) const {
  const bool held = valueHeld_ && name && valueName_ == name;
  valueHeld_ = false;
  return held;
}

// The host's list of names is read at the first call, as Haiku's host kit
// reads it, and a failure to read it is returned unchanged (ERANGE for a
// list longer than the kit reads); an attribute with an empty name is an
// error, as there.
status_t BNode::GetNextAttrName(char* buffer) {
  ForgetValue();
  if (!buffer) return B_BAD_VALUE;
  if (fd_ < 0) return B_FILE_ERROR;
  if (!attrsListed_) {
    attrNames_.clear();
    if (!link_) {
      attrNames_.resize(maxListingBytes);
      ssize_t got =
          hostCall(HostCall::ListXattr, fd_, [&] { return flistxattr(fd_, attrNames_.data(), attrNames_.size()); });
      if (got < 0) {
        status_t status = statusFromErrno(errno);
        attrNames_.clear();
        return status;
      }
      attrNames_.resize(static_cast<size_t>(got));
    }
    attrsListed_ = true;
    attrNext_ = 0;
  }
  while (attrNext_ < attrNames_.size()) {
    const char* xattr = attrNames_.data() + attrNext_;
    attrNext_ += strnlen(xattr, attrNames_.size() - attrNext_) + 1;
    if (attrNext_ > attrNames_.size()) break;  // a last name without its NUL
    if (!beosAttributeName(xattr, buffer)) continue;
    return *buffer ? B_OK : B_ERROR;
  }
  return B_ENTRY_NOT_FOUND;
}
