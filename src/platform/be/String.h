// The Be API's string: a sequence of bytes ending in a NUL. Offsets and
// lengths count bytes.
//
// A string set or appended from bytes with a length ends at the first NUL
// among them, as Haiku's BString does, so that every build keeps the same
// bytes.
//
// Nothing here throws. When there is no memory for the bytes, a change
// leaves the string as it was and LockBuffer gives null, as Haiku's do; a
// string constructed or assigned as a copy is then empty, since Haiku's lets
// go of its old bytes first. A length past the largest int32 is treated as
// memory that cannot be had.
#pragma once

#include <SupportDefs.h>

class BString {
 public:
  // The empty string, which allocates nothing.
  BString();
  // A copy of the C string; null gives the empty string.
  BString(const char* string);  // NOLINT: converts like the Be API's own
  BString(const BString& string);
  BString(BString&& string) noexcept;
  ~BString();

  // The bytes and a NUL, valid until the string changes; "" when empty.
  const char* String() const;
  // The number of bytes, the NUL not counted.
  int32 Length() const;

  BString& operator=(const BString& string);
  BString& operator=(BString&& string) noexcept;

  // Replaces the contents with the C string; null gives the empty string.
  BString& SetTo(const char* string);
  // Replaces the contents with the bytes at string up to maxLength of them or
  // the first NUL, whichever comes first; a negative maxLength means no limit.
  BString& SetTo(const char* string, int32 maxLength);

  // Appends the bytes at string up to length of them or the first NUL.
  BString& Append(const char* string, int32 length);

  // A writable buffer of at least maxLength bytes that holds the string;
  // until it is unlocked the string is as long as the buffer. Null when
  // there is no memory for the buffer.
  char* LockBuffer(int32 maxLength);
  // Ends the buffer access: the first length bytes (never more than the
  // buffer holds) become the string, NULs and all; a length of 0 or less
  // means up to the first NUL. It never allocates, so it cannot fail.
  BString& UnlockBuffer(int32 length = -1);

  // Appends; each returns this string, so that appends chain left to right.
  BString& operator<<(const char* string);
  // Bytes after a NUL inside string are appended as NULs, as Haiku's are.
  BString& operator<<(const BString& string);
  // The decimal digits, '-' first when negative, no leading zeros.
  BString& operator<<(int value);

 private:
  // The bytes follow their length in one block from malloc(3), and a NUL
  // follows them, as in Haiku's; data_ points at the bytes, or is null for a
  // string that never held any.
  int32& storedLength() const { return reinterpret_cast<int32*>(data_)[-1]; }
  // Makes the block hold length bytes and a NUL, the first bytes kept, and
  // sets the length: false, with nothing changed, when there is no memory.
  bool resize(int32 length);
  // Frees the block; the string is then empty.
  void release();
  // Sets a length within the block and puts a NUL after it.
  void setLength(int32 length);
  // Appends length bytes unchanged, NULs included; they may lie in this
  // string's own block. False, with nothing changed, when there is no
  // memory for them.
  bool appendBytes(const char* bytes, int32 length);

  char* data_;
};

inline BString::BString() : data_(nullptr) {}

inline const char* BString::String() const { return data_ ? data_ : ""; }

inline int32 BString::Length() const { return data_ ? storedLength() : 0; }
