#include <String.h>

#include <algorithm>
#include <cstring>

namespace {

// The part of [from, from + length) that lies inside a text of size bytes.
void clampRange(size_t size, int32_t& from, int32_t& length) {
  if (length < 0) length = 0;
  int64_t start = std::max<int64_t>(from, 0);
  int64_t end = std::min<int64_t>(static_cast<int64_t>(from) + length, static_cast<int64_t>(size));
  if (start > end) end = start = std::min<int64_t>(start, static_cast<int64_t>(size));
  from = static_cast<int32_t>(start);
  length = static_cast<int32_t>(end - start);
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

BString::BString(const char* text) { SetTo(text); }

BString::BString(const char* bytes, int32_t length) { SetTo(bytes, length); }

BString& BString::SetTo(const char* text) {
  if (text)
    bytes_.assign(text);
  else
    bytes_.clear();
  return *this;
}

BString& BString::SetTo(const char* bytes, int32_t length) {
  if (bytes && length > 0)
    bytes_.assign(bytes, static_cast<size_t>(length));
  else
    bytes_.clear();
  return *this;
}

BString& BString::operator<<(const char* text) {
  if (text) bytes_.append(text);
  return *this;
}

BString& BString::operator<<(const BString& text) {
  bytes_.append(text.bytes_);
  return *this;
}

BString& BString::operator<<(int value) {
  // Digits of the magnitude, built from the end; INT_MIN has no positive twin.
  char digits[12];
  char* end = digits + sizeof digits;
  char* p = end;
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = '-';
  bytes_.append(p, static_cast<size_t>(end - p));
  return *this;
}

BString& BString::Append(const char* bytes, int32_t length) {
  if (bytes && length > 0) bytes_.append(bytes, static_cast<size_t>(length));
  return *this;
}

int32_t BString::FindFirst(const char* text) const { return FindFirst(text, 0); }

int32_t BString::FindFirst(const char* text, int32_t fromOffset) const {
  if (!text || fromOffset < 0 || static_cast<size_t>(fromOffset) > bytes_.size()) return -1;
  size_t at = bytes_.find(text, static_cast<size_t>(fromOffset));
  return at == std::string::npos ? -1 : static_cast<int32_t>(at);
}

int32_t BString::FindFirst(char c, int32_t fromOffset) const {
  if (fromOffset < 0 || static_cast<size_t>(fromOffset) > bytes_.size()) return -1;
  size_t at = bytes_.find(c, static_cast<size_t>(fromOffset));
  return at == std::string::npos ? -1 : static_cast<int32_t>(at);
}

BString& BString::ReplaceAll(const char* oldText, const char* newText, int32_t fromOffset) {
  if (!oldText || !*oldText || fromOffset < 0 || static_cast<size_t>(fromOffset) > bytes_.size())
    return *this;
  const size_t oldLength = std::strlen(oldText);
  const char* replacement = newText ? newText : "";
  size_t at = bytes_.find(oldText, static_cast<size_t>(fromOffset));
  if (at == std::string::npos) return *this;
  // One pass into a new text, so the work stays linear however many match.
  std::string result(bytes_, 0, at);
  size_t done = at;
  while (at != std::string::npos) {
    result.append(bytes_, done, at - done);
    result.append(replacement);
    done = at + oldLength;
    at = bytes_.find(oldText, done);
  }
  result.append(bytes_, done, std::string::npos);
  bytes_.swap(result);
  return *this;
}

BString& BString::ReplaceAll(char oldChar, char newChar, int32_t fromOffset) {
  if (fromOffset < 0 || static_cast<size_t>(fromOffset) > bytes_.size()) return *this;
  std::replace(bytes_.begin() + fromOffset, bytes_.end(), oldChar, newChar);
  return *this;
}

BString& BString::IReplaceFirst(const char* oldText, const char* newText) {
  if (!oldText || !*oldText) return *this;
  const size_t oldLength = std::strlen(oldText);
  auto match = std::search(bytes_.begin(), bytes_.end(), oldText, oldText + oldLength,
                           [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
  if (match != bytes_.end())
    bytes_.replace(static_cast<size_t>(match - bytes_.begin()), oldLength, newText ? newText : "");
  return *this;
}

BString& BString::MoveInto(BString& into, int32_t from, int32_t length) {
  CopyInto(into, from, length);
  if (&into != this) {
    clampRange(bytes_.size(), from, length);
    bytes_.erase(static_cast<size_t>(from), static_cast<size_t>(length));
  }
  return *this;
}

const BString& BString::CopyInto(BString& into, int32_t from, int32_t length) const {
  clampRange(bytes_.size(), from, length);
  if (&into == this) {
    into.bytes_ = into.bytes_.substr(static_cast<size_t>(from), static_cast<size_t>(length));
  } else {
    into.bytes_.assign(bytes_, static_cast<size_t>(from), static_cast<size_t>(length));
  }
  return *this;
}

char* BString::LockBuffer(int32_t maxLength) {
  if (maxLength > Length()) bytes_.resize(static_cast<size_t>(maxLength));
  return bytes_.data();
}

BString& BString::UnlockBuffer(int32_t length) {
  // While locked the text is as long as the buffer, so its size is the bound.
  size_t size = bytes_.size();
  size_t kept = length < 0 ? strnlen(bytes_.data(), size) : std::min(size, static_cast<size_t>(length));
  bytes_.resize(kept);
  return *this;
}
