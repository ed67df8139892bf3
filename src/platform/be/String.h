// The Be API's string: bytes ending in a NUL, counted in bytes.
//
// Nothing here throws. Without memory for the bytes, a change leaves the
// string as it was and LockBuffer gives null, as Haiku's do; a copy is then
// empty, since Haiku's lets go of its old bytes first.
#pragma once

#include <SupportDefs.h>

class BString {
 public:
  BString();
  // Null gives the empty string.
  BString(const char* string);  // NOLINT: converts like the Be API's own
  BString(const BString& string);
  BString(BString&& string) noexcept;
  ~BString();

  // Valid until the string changes; "" when empty.
  const char* String() const;
  int32 Length() const;

  BString& operator=(const BString& string);
  BString& operator=(BString&& string) noexcept;

  BString& SetTo(const char* string);
  // Appends the bytes at string up to length of them or the first NUL.
  BString& Append(const char* string, int32 length);

  // A writable buffer of at least maxLength bytes that holds the string;
  // null without memory for it.
  char* LockBuffer(int32 maxLength);
  // The first length bytes of the buffer become the string, NULs and all;
  // with 0 or less, up to the first NUL. It never allocates.
  BString& UnlockBuffer(int32 length = -1);

  BString& operator<<(const char* string);
  BString& operator<<(const BString& string);
  BString& operator<<(int value);

 private:
  // One block from malloc(3) holds the length, the bytes and a NUL, as
  // Haiku's does; data_ points at the bytes, or is null when there are none.
  int32& storedLength() const { return reinterpret_cast<int32*>(data_)[-1]; }
  // Makes the block hold length bytes, the first kept: false, with nothing
  // changed, without memory.
  bool resize(int32 length);
  void release();
  void setLength(int32 length);
  // NULs included; nothing without memory.
  void appendBytes(const char* bytes, int32 length);

  char* data_;
};

inline BString::BString() : data_(nullptr) {}

inline const char* BString::String() const { return data_ ? data_ : ""; }

inline int32 BString::Length() const { return data_ ? storedLength() : 0; }
