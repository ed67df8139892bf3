// Where the Gim-ICQ list of a UIN lies.
#pragma once

#include <stdint.h>
#include <string.h>

#include <String.h>

// The directory of every list. It belongs to the Gim-ICQ client: neither the
// reader nor the writer ever creates it.
extern const char gimDirectory[];

// The list of uin: "user-" and the UIN in decimal, in gimDirectory.
BString listPath(int uin);

// Prints count progress dots, a block at a time: the bytes of one "." each.
void printDots(int count);

// Lines are scanned a word of eight bytes at a time.
constexpr size_t wordSize = 8;

// The eight bytes at p, the first of them the lowest.
inline uint64_t loadWord(const char* p) {
  uint64_t word;
  memcpy(&word, p, sizeof word);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  return word;
}

// The bytes of a loaded word below 11, as their high bits: the lowest set
// bit marks the first of them exactly (a byte after it may be marked too).
// A NUL, a tab (9) and a line feed (10) are among them.
inline uint64_t bytesBelow11(uint64_t word) {
  return (word - 0x0B0B0B0B0B0B0B0Bull) & ~word & 0x8080808080808080ull;
}

// The place in the word of the byte that the lowest mark of bytesBelow11 marks.
inline int firstMarked(uint64_t marks) { return __builtin_ctzll(marks) >> 3; }
