// The text type: a string of bytes. Offsets and lengths count bytes.
#pragma once

#include <cstdint>
#include <string>

class BString {
 public:
  BString() = default;
  // A copy of the C text; null gives the empty text.
  BString(const char* text);  // NOLINT: converts like the platform's own
  BString(const char* bytes, int32_t length);

  // Replaces the content with the C text, as assignment does.
  BString& SetTo(const char* text);
  // Replaces the content with the first length bytes at bytes.
  BString& SetTo(const char* bytes, int32_t length);

  // Appends; each returns this text, so appends chain left to right.
  BString& operator<<(const char* text);
  BString& operator<<(const BString& text);
  // Appends the decimal digits, '-' first when negative, no leading zeros.
  BString& operator<<(int value);
  // Appends length bytes, NULs included.
  BString& Append(const char* bytes, int32_t length);

  // The bytes and a NUL; valid until the text changes; "" when empty.
  const char* String() const { return bytes_.c_str(); }
  // Byte count without the NUL.
  int32_t Length() const { return static_cast<int32_t>(bytes_.size()); }

  // Offset of the first occurrence at or after fromOffset, -1 when absent.
  int32_t FindFirst(const char* text) const;
  int32_t FindFirst(const char* text, int32_t fromOffset) const;
  int32_t FindFirst(char c, int32_t fromOffset) const;

  // Every occurrence at or after fromOffset, left to right and without
  // overlap, replaced by the new text; inserted text is not searched again.
  BString& ReplaceAll(const char* oldText, const char* newText, int32_t fromOffset = 0);
  // Every occurrence of one byte replaced by another.
  BString& ReplaceAll(char oldChar, char newChar, int32_t fromOffset = 0);
  // The first occurrence, found without regard to ASCII case, replaced.
  BString& IReplaceFirst(const char* oldText, const char* newText);

  // The length bytes at from leave this text and become into's whole
  // content. Only the part of the range inside the text counts; a negative
  // length moves nothing.
  BString& MoveInto(BString& into, int32_t from, int32_t length);
  // The same, but this text is unchanged.
  const BString& CopyInto(BString& into, int32_t from, int32_t length) const;

  // A writable buffer of at least maxLength bytes that holds the text.
  char* LockBuffer(int32_t maxLength);
  // Ends the buffer access: the first length bytes (never more than were
  // asked for; -1 means up to the first NUL) become the text.
  BString& UnlockBuffer(int32_t length = -1);

 private:
  std::string bytes_;
};
