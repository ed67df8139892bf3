// How the Gim-ICQ reader and writer scan and hold lines: the largest things
// they hold, and the word-at-a-time code that reads and writes a line's
// bytes eight at a time, with the room after a line that its loads reach.
//
// The tool's test build is compiled with ROSTERHOP_SMALL_LIMITS, so that a
// test reaches each limit with a small input, and its fuzz build with
// ROSTERHOP_FUZZ_LIMITS; the tool as shipped has the real ones.
#pragma once

#include <stdint.h>
#include <string.h>

#include <cstddef>
#include <vector>

struct ListLimits {
  int32_t lineBytes;       // the longest line a text holds, its line feed included
  int32_t pieceBytes;      // the bytes the reader reads at once
  double reservedRecords;  // the most records the table is sized for ahead
  size_t batchBytes;       // the bytes of lines the writer gathers for one write
};

// Large batches keep the writes, and the blocks of progress dots printed
// before each, few.
inline constexpr ListLimits shippedLimits = {INT32_MAX, 64 * 1024, 1 << 24, 1024 * 1024};
// Pieces of a few hundred lines, no smaller: a test that kills the tool
// before each of its calls in turn reads a list of 30,000 lines, a run for
// each piece.
inline constexpr ListLimits smallLimits = {256 * 1024, 16 * 1024, 1 << 12, 64 * 1024};
// The test build's, with pieces shorter than a few of the fuzzer's lines, so
// that its short inputs cross them.
inline constexpr ListLimits fuzzLimits = {smallLimits.lineBytes, 16, smallLimits.reservedRecords,
                                          smallLimits.batchBytes};

// A line that lies within one piece always fits in a text: the reader
// checks the length only of a line it carries across pieces.
static_assert(shippedLimits.pieceBytes < shippedLimits.lineBytes);
static_assert(smallLimits.pieceBytes < smallLimits.lineBytes);
static_assert(fuzzLimits.pieceBytes < fuzzLimits.lineBytes);

#if defined(ROSTERHOP_FUZZ_LIMITS)
inline constexpr ListLimits listLimits = fuzzLimits;
#elif defined(ROSTERHOP_SMALL_LIMITS)
inline constexpr ListLimits listLimits = smallLimits;
#else
inline constexpr ListLimits listLimits = shippedLimits;
#endif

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
inline uint64_t bytesBelow11(uint64_t word) {
  return (word - 0x0B0B0B0B0B0B0B0Bull) & ~word & 0x8080808080808080ull;
}

// The place in the word of the byte that the lowest mark of bytesBelow11 marks.
inline int firstMarked(uint64_t marks) { return __builtin_ctzll(marks) >> 3; }

// The number of decimal digits a loaded word starts with, 0 to 8. A byte is
// no digit when below '0' (taking '0' from it sets its high bit), above '9'
// (adding 0x46 sets it) or at 0x80 or above; a borrow or carry only ever
// reaches the bytes after the first such byte.
inline int leadingDigits(uint64_t word) {
  uint64_t nonDigits =
      ((word - 0x3030303030303030ull) | (word + 0x4646464646464646ull) | word) & 0x8080808080808080ull;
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

// The room a buffer that lines are parsed in needs after the byte that stops
// a scan: a scan loads a whole word at a byte it has not yet looked at, so up
// to wordSize - 1 bytes past that stop.
constexpr size_t scanSlack = wordSize;

// Bytes that lines are parsed in, with scanSlack bytes of room of their own
// after them. The room is no part of size(): nothing is read or copied into
// it, so the byte that stops a scan always lies before it.
class ScanBuffer {
 public:
  explicit ScanBuffer(int32_t size = 0) : bytes_(static_cast<size_t>(size) + scanSlack) {}
  char* data() { return bytes_.data(); }
  int32_t size() const { return static_cast<int32_t>(bytes_.size() - scanSlack); }
  // A copy of the length bytes of a text, ended by a NUL.
  void holdText(const char* text, int32_t length) {
    bytes_.assign(text, text + length);
    bytes_.resize(bytes_.size() + 1 + scanSlack, '\0');
  }

 private:
  std::vector<char> bytes_;
};
