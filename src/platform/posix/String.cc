#include <String.h>
#include <sanitizer/asan_interface.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "platform/posix/host.h"

namespace {

// Small blocks, a million nicknames among them, come from a pool: carved
// from large chunks, and put on a free list for their size when released,
// so that a nickname costs its bytes rounded up to the grain rather than a
// general allocation with its own header and alignment. Chunks are never
// freed before the process ends. Under AddressSanitizer a block in the pool
// is poisoned while free, so that a use after release is still caught.
constexpr size_t grain = 4;
constexpr size_t largestPooled = 256;
constexpr size_t chunkSize = 256 * 1024;

struct Pool {
  void* released[largestPooled / grain + 1];  // per size, linked through the blocks
  char* next;                                 // the unused rest of the newest chunk
  char* end;
  // The newest chunk, which begins with a pointer to the one before: every
  // chunk stays reachable, so that a leak checker reports none as a leak.
  void* chunks;
};
Pool pool;

void* popReleased(void*& head, size_t size) {
  void* block = head;
  ASAN_UNPOISON_MEMORY_REGION(block, size);
  memcpy(&head, block, sizeof head);
  return block;
}

// A block of at least size bytes; size becomes the whole size of the block.
// Null when there is no memory for it, as from malloc(3).
void* allocateBlock(size_t& size) {
  if (platform::allocationFaultHook && platform::allocationFaultHook(size)) return nullptr;
  size_t rounded = (size + grain - 1) / grain * grain;
  if (rounded > largestPooled) return malloc(size);
  size = rounded;
  void*& head = pool.released[size / grain];
  if (head) return popReleased(head, size);
  if (static_cast<size_t>(pool.end - pool.next) < size) {
    char* chunk = static_cast<char*>(malloc(chunkSize));
    if (!chunk) return nullptr;
    memcpy(chunk, &pool.chunks, sizeof pool.chunks);
    pool.chunks = chunk;
    pool.next = chunk + sizeof pool.chunks;
    pool.end = chunk + chunkSize;
    ASAN_POISON_MEMORY_REGION(pool.next, static_cast<size_t>(pool.end - pool.next));
  }
  void* block = pool.next;
  pool.next += size;
  ASAN_UNPOISON_MEMORY_REGION(block, size);
  return block;
}

// Releases a block that allocateBlock made size bytes large.
void releaseBlock(void* block, size_t size) {
  if (size > largestPooled) return free(block);
  void*& head = pool.released[size / grain];
  memcpy(block, &head, sizeof head);
  head = block;
  ASAN_POISON_MEMORY_REGION(block, size);
}

// The number of bytes at string before its first NUL, at most max; 0 for a
// max of 0 or less.
int32 clampedLength(const char* string, int32 max) {
  return max <= 0 ? 0 : static_cast<int32>(strnlen(string, static_cast<size_t>(max)));
}

}  // namespace

BString::BString(const char* string) : data_(nullptr) { SetTo(string); }

BString::BString(const BString& string) : data_(nullptr) { *this = string; }

BString::BString(BString&& string) noexcept : data_(string.data_) { string.data_ = nullptr; }

BString::~BString() { release(); }

BString& BString::operator=(const BString& string) {
  if (this != &string) {
    // Emptied first, as Haiku's string lets go of its old bytes before it
    // copies: without memory for the copy the string is left empty.
    setLength(0);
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
  } else if ((data_ && length <= header().capacity) || grow(length, 0)) {
    // Storage for the new bytes is had before the old ones go, so that
    // without it the string stays as it was.
    memcpy(data_, string, static_cast<size_t>(length));
    setLength(length);
  }
  return *this;
}

BString& BString::Append(const char* string, int32 length) {
  if (string) appendBytes(string, clampedLength(string, length));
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

bool BString::grow(int32 capacity, int32 kept) {
  // Growing by at least half again keeps a run of appends linear; a string
  // given its bytes in one go gets exactly the capacity they need.
  int64_t wanted = capacity;
  if (data_) {
    int64_t grown = header().capacity + int64_t{header().capacity} / 2;
    wanted = std::min<int64_t>(std::max(wanted, grown), INT32_MAX);
  }
  size_t size = sizeof(Header) + static_cast<size_t>(wanted) + 1;
  Header* fresh = static_cast<Header*>(allocateBlock(size));
  if (!fresh) return false;
  fresh->capacity = static_cast<int32>(size - sizeof(Header) - 1);
  fresh->length = kept;
  char* bytes = reinterpret_cast<char*>(fresh + 1);
  if (kept > 0) memcpy(bytes, data_, static_cast<size_t>(kept));
  bytes[kept] = '\0';
  release();
  data_ = bytes;
  return true;
}

void BString::release() {
  if (data_) releaseBlock(&header(), sizeof(Header) + static_cast<size_t>(header().capacity) + 1);
  data_ = nullptr;
}

bool BString::appendBytes(const char* bytes, int32 length) {
  if (length <= 0) return true;
  const int32 oldLength = Length();
  if (length > INT32_MAX - oldLength) return false;
  if (!data_ || oldLength + length > header().capacity) {
    // The bytes may lie in this string's own storage, which growing frees.
    const ptrdiff_t inside = data_ && bytes >= data_ && bytes <= data_ + oldLength ? bytes - data_ : -1;
    if (!grow(oldLength + length, oldLength)) return false;
    if (inside >= 0) bytes = data_ + inside;
  }
  memcpy(data_ + oldLength, bytes, static_cast<size_t>(length));
  setLength(oldLength + length);
  return true;
}
