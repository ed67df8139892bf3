#include <String.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <charconv>

#include "platform/posix/host.h"

namespace {

// The number of bytes at string before its first NUL, at most max; 0 for a
// max of 0 or less.
int32 clampedLength(const char* string, int32 max) {
  return max <= 0 ? 0 : static_cast<int32>(strnlen(string, static_cast<size_t>(max)));
}

}  // namespace

BString::BString(const char* string) : data_(nullptr) { SetTo(string); }

BString::BString(const BString& string) : data_(nullptr) { appendBytes(string.String(), string.Length()); }

BString::BString(BString&& string) noexcept : data_(string.data_) { string.data_ = nullptr; }

BString::~BString() { release(); }

BString& BString::operator=(const BString& string) {
  if (this != &string) {
    // Haiku's string lets go of its old bytes before it copies: without
    // memory for the copy the string is left empty.
    release();
    appendBytes(string.String(), string.Length());
  }
  return *this;
}

BString& BString::operator=(BString&& string) noexcept {
  if (this != &string) {
    release();
    data_ = string.data_;
    string.data_ = nullptr;
  }
  return *this;
}

BString& BString::SetTo(const char* string) { return SetTo(string, -1); }

BString& BString::SetTo(const char* string, int32 maxLength) {
  if (!string) string = "";
  int32 length = clampedLength(string, maxLength < 0 ? INT32_MAX : maxLength);
  if (data_ && string >= data_ && string <= data_ + Length()) {
    // A part of this very string: it only moves to the front.
    memmove(data_, string, static_cast<size_t>(length));
    setLength(length);
  } else if (length == 0) {
    setLength(0);
  } else if (resize(length)) {
    memcpy(data_, string, static_cast<size_t>(length));
  }
  return *this;
}

BString& BString::Append(const char* string, int32 length) {
  if (string) appendBytes(string, clampedLength(string, length));
  return *this;
}

char* BString::LockBuffer(int32 maxLength) {
  if ((maxLength > Length() || !data_) && !resize(std::max(maxLength, Length()))) return nullptr;
  return data_;
}

BString& BString::UnlockBuffer(int32 length) {
  if (data_) setLength(length > 0 ? (length < Length() ? length : Length()) : static_cast<int32>(strlen(data_)));
  return *this;
}

BString& BString::operator<<(const char* string) {
  if (string) appendBytes(string, static_cast<int32>(strlen(string)));
  return *this;
}

BString& BString::operator<<(const BString& string) {
  const int32 start = Length();
  if (string.Length() == 0 || !appendBytes(string.String(), string.Length())) return *this;
  if (char* nul = static_cast<char*>(memchr(data_ + start, 0, static_cast<size_t>(string.Length()))))
    memset(nul, 0, static_cast<size_t>(data_ + Length() - nul));
  return *this;
}

BString& BString::operator<<(int value) {
  char digits[12];
  appendBytes(digits, static_cast<int32>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
  return *this;
}

bool BString::resize(int32 length) {
  if (data_ && length == Length()) return true;
  const size_t size = sizeof(int32) + static_cast<size_t>(length) + 1;
  if (platform::allocationFaultHook && platform::allocationFaultHook(size)) return false;
  char* block = static_cast<char*>(realloc(data_ ? data_ - sizeof(int32) : nullptr, size));
  if (!block) return false;
  data_ = block + sizeof(int32);
  setLength(length);
  return true;
}

void BString::release() {
  if (data_) free(data_ - sizeof(int32));
  data_ = nullptr;
}

void BString::setLength(int32 length) {
  if (!data_) return;
  storedLength() = length;
  data_[length] = '\0';
}

bool BString::appendBytes(const char* bytes, int32 length) {
  if (length <= 0) return true;
  const int32 oldLength = Length();
  if (length > INT32_MAX - oldLength) return false;
  // The bytes may lie in this string's own block, which realloc may move.
  const ptrdiff_t inside = data_ && bytes >= data_ && bytes <= data_ + oldLength ? bytes - data_ : -1;
  if (!resize(oldLength + length)) return false;
  if (inside >= 0) bytes = data_ + inside;
  memcpy(data_ + oldLength, bytes, static_cast<size_t>(length));
  return true;
}
