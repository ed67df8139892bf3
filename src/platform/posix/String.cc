#include <String.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <utility>

namespace {

// The number of bytes at string before its first NUL, at most max; 0 for a
// max of 0 or less.
int32 clampedLength(const char* string, int32 max) {
  return max <= 0 ? 0 : static_cast<int32>(strnlen(string, static_cast<size_t>(max)));
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The first occurrence of needle (needleLength > 0 bytes) in the C text at
// text, ASCII case ignored, or null.
const char* findIgnoringCase(const char* text, const char* needle, size_t needleLength) {
  for (; *text; ++text) {
    size_t matched = 0;
    while (matched < needleLength && text[matched] &&
           lowerAscii(text[matched]) == lowerAscii(needle[matched]))
      ++matched;
    if (matched == needleLength) return text;
  }
  return nullptr;
}

}  // namespace

BString::BString(const char* string) : data_(nullptr) { SetTo(string); }

BString::BString(const BString& string) : data_(nullptr) { *this = string; }

BString::BString(BString&& string) noexcept : data_(string.data_) { string.data_ = nullptr; }

BString::~BString() {
  if (data_) free(&header());
}

BString& BString::operator=(const BString& string) {
  if (this != &string) {
    setLength(0);
    appendBytes(string.String(), string.Length());
  }
  return *this;
}

BString& BString::operator=(BString&& string) noexcept {
  if (this != &string) {
    if (data_) free(&header());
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
    // A part of this very text: it only moves to the front.
    memmove(data_, string, static_cast<size_t>(length));
    setLength(length);
  } else {
    setLength(0);
    appendBytes(string, length);
  }
  return *this;
}

BString& BString::CopyInto(BString& into, int32 fromOffset, int32 length) const {
  if (&into == this) return into;
  int64_t end = length < 0 ? Length() : std::min<int64_t>(int64_t{fromOffset} + length, Length());
  int32 from = std::clamp<int32>(fromOffset, 0, Length());
  into.SetTo(String() + from, static_cast<int32>(std::max<int64_t>(end - from, 0)));
  return into;
}

BString& BString::Append(const char* string, int32 length) {
  if (string) appendBytes(string, clampedLength(string, length));
  return *this;
}

int32 BString::FindFirst(const char* string) const {
  if (!string) return B_BAD_VALUE;
  const char* at = strstr(String(), string);
  return at ? static_cast<int32>(at - String()) : B_ERROR;
}

int32 BString::FindFirst(char c, int32 fromOffset) const {
  if (fromOffset < 0 || fromOffset >= Length()) return B_ERROR;
  const void* at = memchr(data_ + fromOffset, c, static_cast<size_t>(Length() - fromOffset));
  return at ? static_cast<int32>(static_cast<const char*>(at) - data_) : B_ERROR;
}

BString& BString::ReplaceAll(char replaceThis, char withThis, int32 fromOffset) {
  for (int32 at = FindFirst(replaceThis, std::max(fromOffset, 0)); at >= 0;
       at = FindFirst(replaceThis, at + 1))
    data_[at] = withThis;
  return *this;
}

BString& BString::ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset) {
  if (!replaceThis || !*replaceThis || fromOffset >= Length()) return *this;
  const char* from = String() + std::max(fromOffset, 0);
  const char* at = strstr(from, replaceThis);
  if (!at) return *this;
  const int32 oldLength = static_cast<int32>(strlen(replaceThis));
  if (!withThis) withThis = "";
  const int32 newLength = static_cast<int32>(strlen(withThis));
  // One pass into a new text, so the work stays linear however many match.
  BString result;
  result.appendBytes(data_, static_cast<int32>(at - data_));
  const char* done = at;
  for (; at; at = strstr(done, replaceThis)) {
    result.appendBytes(done, static_cast<int32>(at - done));
    result.appendBytes(withThis, newLength);
    done = at + oldLength;
  }
  result.appendBytes(done, static_cast<int32>(data_ + Length() - done));
  return *this = std::move(result);
}

BString& BString::IReplaceFirst(const char* replaceThis, const char* withThis) {
  if (!replaceThis || !*replaceThis) return *this;
  const size_t oldLength = strlen(replaceThis);
  const char* at = findIgnoringCase(String(), replaceThis, oldLength);
  if (!at) return *this;
  BString result;
  result.appendBytes(data_, static_cast<int32>(at - data_));
  if (withThis) result.appendBytes(withThis, static_cast<int32>(strlen(withThis)));
  const char* rest = at + oldLength;
  result.appendBytes(rest, static_cast<int32>(data_ + Length() - rest));
  return *this = std::move(result);
}

char* BString::LockBuffer(int32 maxLength) {
  if (maxLength > Length()) {
    reserve(maxLength);
    setLength(maxLength);
  }
  if (!data_) reserve(0);
  return data_;
}

BString& BString::UnlockBuffer(int32 length) {
  if (!data_) return *this;
  setLength(length > 0 ? std::min(length, Length()) : static_cast<int32>(strlen(data_)));
  return *this;
}

BString& BString::operator<<(const char* string) {
  if (string) appendBytes(string, static_cast<int32>(strlen(string)));
  return *this;
}

BString& BString::operator<<(const BString& string) {
  const int32 start = Length();
  appendBytes(string.String(), string.Length());
  if (string.Length() == 0) return *this;
  if (char* nul = static_cast<char*>(memchr(data_ + start, 0, static_cast<size_t>(string.Length()))))
    memset(nul, 0, static_cast<size_t>(data_ + Length() - nul));
  return *this;
}

BString& BString::operator<<(int value) {
  // Digits of the magnitude, built from the end; INT_MIN has no positive twin.
  char digits[12];
  char* end = digits + sizeof digits;
  char* p = end;
  uint32 magnitude = value < 0 ? 0u - static_cast<uint32>(value) : static_cast<uint32>(value);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = '-';
  appendBytes(p, static_cast<int32>(end - p));
  return *this;
}

void BString::reserve(int32 capacity) {
  if (data_ && capacity <= header().capacity) return;
  // Growing by half again at least keeps a run of appends linear; a text
  // given its bytes in one go gets exactly their room.
  int64_t room = capacity;
  if (data_) {
    int64_t grown = header().capacity + int64_t{header().capacity} / 2;
    room = std::min<int64_t>(std::max(room, grown), INT32_MAX);
  }
  void* block = malloc(sizeof(Header) + static_cast<size_t>(room) + 1);
  if (!block) throw std::bad_alloc();
  Header* fresh = static_cast<Header*>(block);
  fresh->capacity = static_cast<int32>(room);
  fresh->length = Length();
  char* bytes = reinterpret_cast<char*>(fresh + 1);
  memcpy(bytes, String(), static_cast<size_t>(Length()) + 1);
  if (data_) free(&header());
  data_ = bytes;
}

void BString::setLength(int32 length) {
  if (!data_) {
    if (length == 0) return;
    reserve(length);
  }
  header().length = length;
  data_[length] = '\0';
}

void BString::appendBytes(const char* bytes, int32 length) {
  if (length <= 0) return;
  const int32 oldLength = Length();
  if (int64_t{oldLength} + length > INT32_MAX) throw std::bad_alloc();
  if (!data_ || oldLength + length > header().capacity) {
    // The bytes may lie in this text's own storage, which the growth frees.
    const ptrdiff_t inside = data_ && bytes >= data_ && bytes <= data_ + oldLength ? bytes - data_ : -1;
    reserve(oldLength + length);
    if (inside >= 0) bytes = data_ + inside;
  }
  memcpy(data_ + oldLength, bytes, static_cast<size_t>(length));
  setLength(oldLength + length);
}
