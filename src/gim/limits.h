// The largest things the Gim-ICQ reader and writer hold, and how much they
// read and write at once. The test build has small ones, so that a test
// reaches each limit with a small input.
#pragma once

#include <stdint.h>

#include <cstddef>

struct ListLimits {
  int32_t lineBytes;       // the longest line a BString may hold, its line feed included
  size_t chunkBytes;       // the bytes the reader reads at once
  double reservedRecords;  // the most records the table is sized for ahead
  size_t batchBytes;       // the bytes of lines the writer gathers for one write
};

// Large batches keep the writes, and the blocks of dots before each, few.
inline constexpr ListLimits shippedLimits = {INT32_MAX, 64 * 1024, 1 << 24, 1024 * 1024};
// Chunks of a few hundred lines, no smaller: a test that fails each call in
// turn reads a list of 30,000 lines, a run for each chunk.
inline constexpr ListLimits smallLimits = {256 * 1024, 16 * 1024, 1 << 12, 64 * 1024};
// Chunks shorter than a few fuzzer lines, so that its inputs cross them.
inline constexpr ListLimits fuzzLimits = {smallLimits.lineBytes, 16, smallLimits.reservedRecords,
                                          smallLimits.batchBytes};

#if defined(ROSTERHOP_FUZZ_LIMITS)
inline constexpr ListLimits listLimits = fuzzLimits;
#elif defined(ROSTERHOP_SMALL_LIMITS)
inline constexpr ListLimits listLimits = smallLimits;
#else
inline constexpr ListLimits listLimits = shippedLimits;
#endif
