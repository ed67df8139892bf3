// The word-at-a-time code of the Gim-ICQ reader and writer: a line's bytes
// are scanned, parsed and copied eight at a time. A scan loads up to a word
// past the byte that stops it.
#pragma once

#include <stdint.h>
#include <string.h>

#include <cstddef>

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

// Stores a word as loadWord would load it back.
inline void storeWord(char* p, uint64_t word) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  memcpy(p, &word, sizeof word);
}

// Copies length bytes, a word at a time, to where they do not overlap. The
// part short of a word is copied as the word that ends them, over the end
// of the one before, so that a nickname of 8 to 16 bytes, the usual kind,
// takes two loads and two stores and no call whose branches depend on its
// length.
inline void copyBytes(char* out, const char* in, int32_t length) {
  const int32_t word = static_cast<int32_t>(wordSize);
  if (length < word) {
    memcpy(out, in, static_cast<size_t>(length));
    return;
  }
  for (int32_t at = 0; at < length - word; at += word) memcpy(out + at, in + at, wordSize);
  memcpy(out + length - word, in + length - word, wordSize);
}

// The bytes of a loaded word below 11, as their high bits: the lowest set
// bit marks the first of them exactly (a byte after it may be marked too).
// A NUL, a tab (9) and a line feed (10) are among them.
inline uint64_t bytesBelow11(uint64_t word) { return (word - 0x0B0B0B0B0B0B0B0Bull) & ~word & 0x8080808080808080ull; }

// The place in the word of the byte that the lowest mark of bytesBelow11 marks.
inline int firstMarked(uint64_t marks) { return __builtin_ctzll(marks) >> 3; }

// The number of decimal digits a loaded word starts with, 0 to 8. A byte is
// no digit when below '0' (taking '0' from it sets its high bit), above '9'
// (adding 0x46 sets it) or at 0x80 or above; a borrow or carry only ever
// reaches the bytes after the first such byte.
inline int leadingDigits(uint64_t word) {
  uint64_t nonDigits = ((word - 0x3030303030303030ull) | (word + 0x4646464646464646ull) | word) & 0x8080808080808080ull;
  return nonDigits ? firstMarked(nonDigits) : static_cast<int>(wordSize);
}

// The value of the first count (1 to 8) digits of a loaded word. The digits
// are moved to the word's top, so that the bytes below them count as leading
// zeros, and are then joined in pairs, the pairs in fours and the fours in
// one number: three multiplications in place of one a digit.
inline uint32_t digitsValue(uint64_t word, int count) {
  word = (word & 0x0F0F0F0F0F0F0F0Full) << (8 * (static_cast<int>(wordSize) - count));
  word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FFull;
  word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFFull;
  return static_cast<uint32_t>(word * 10000 + (word >> 32));
}

// The eight decimal digits of value (below 10^8) as the bytes of a word, the
// first digit lowest, each from 0 to 9. The reverse of digitsValue: the
// number is cut into fours, the fours into pairs and the pairs into digits,
// each cut done in every part at once by a multiplication that divides
// exactly in that range (by 100 below 43,699, by 10 below 179).
inline uint64_t eightDigits(uint32_t value) {
  uint64_t fours = value / 10000 | uint64_t{value % 10000} << 32;
  uint64_t hundreds = ((fours * 5243) >> 19) & 0x0000007F0000007Full;
  uint64_t pairs = hundreds | (fours - hundreds * 100) << 16;
  uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Full;
  return tens | (pairs - tens * 10) << 8;
}

// The bytes a buffer that lines are scanned in needs after the byte that
// stops a scan: a scan loads a whole word at a byte it has not yet read, so
// up to wordSize - 1 bytes past that stop.
constexpr size_t scanSlack = wordSize;
