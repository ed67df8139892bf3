/*
 * Keeps a string in one heap block with room for an int32 length, the bytes and a closing NUL;
 * data_ points at the bytes, past the length, and is null when no block is held. Copies,
 * assignments and appends grow the block through resize and then copy bytes in, while release
 * frees it from its true start. When storage cannot be had, the operation does nothing more and
 * reports no error, except LockBuffer, which returns null.
 */
#include <String.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <charconv>

#include "platform/posix/host.h"

BString::BString(const char* string) : data_(nullptr) { SetTo(string); }

BString::BString(const BString& string) : data_(nullptr) { appendBytes(string.String(), string.Length()); }

BString::BString(BString&& string) noexcept : data_(string.data_) { string.data_ = nullptr; }

BString::~BString() { release(); }

BString& BString::operator=(const BString& string) {
  if (this != &string) {
    // Haiku's lets go of its old bytes before it copies.
    release();
    appendBytes(string.String(), string.Length());
  }
  return *this;
}

// The pointer changes hands without a copy, and the source is left null so that its destructor
// does not free the block a second time.
BString& BString::operator=(BString&& string) noexcept {
  if (this != &string) {
    release();
    data_ = string.data_;
    string.data_ = nullptr;
  }
  return *this;
}

BString& BString::SetTo(const char* string) {
  const int32 length = string ? static_cast<int32>(strlen(string)) : 0;
  if (length == 0)
    release();
  else if (resize(length))
    memcpy(data_, string, static_cast<size_t>(length));
  return *this;
}

BString& BString::Append(const char* string, int32 length) {
  appendBytes(string, static_cast<int32>(strnlen(string, static_cast<size_t>(length))));
  return *this;
}

char* BString::LockBuffer(int32 maxLength) {
  // A string with no block gets one even for maxLength 0, so null comes back only when allocation
  // fails. The buffer is never made smaller than the present text.
  if ((maxLength > Length() || !data_) && !resize(std::max(maxLength, Length()))) return nullptr;
  return data_;
}

BString& BString::UnlockBuffer(int32 length) {
  setLength(length > 0 ? length : static_cast<int32>(strlen(data_)));
  return *this;
}

BString& BString::operator<<(const char* string) {
  appendBytes(string, static_cast<int32>(strlen(string)));
  return *this;
}

BString& BString::operator<<(const BString& string) {
  appendBytes(string.String(), string.Length());
  return *this;
}

BString& BString::operator<<(int value) {
  // The longest int, -2147483648, takes 11 characters. to_chars writes no NUL, so the length comes
  // from its end pointer.
  char digits[12];
  appendBytes(digits, static_cast<int32>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
  return *this;
}

bool BString::resize(int32 length) {
  if (data_ && length == Length()) return true;
  const size_t size = sizeof(int32) + static_cast<size_t>(length) + 1;
  if (platform::allocationFaultHook && platform::allocationFaultHook(size)) return false;
  // The block begins one int32 before data_. A failed realloc leaves the old block valid, so data_
  // and the length are changed only after it succeeds.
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
  storedLength() = length;
  data_[length] = '\0';
}

void BString::appendBytes(const char* bytes, int32 length) {
  const int32 oldLength = Length();
  if (length > 0 && resize(oldLength + length)) memcpy(data_ + oldLength, bytes, static_cast<size_t>(length));
}
