// The largest things the Gim-ICQ reader and writer hold. The tool's test
// build is compiled with ROSTERHOP_SMALL_LIMITS, so that a test reaches each
// limit with a small input; the tool as shipped has the real ones.
#pragma once

#include <cstddef>
#include <cstdint>

struct ListLimits {
  int32_t lineBytes;       // the longest line a text holds, its line feed included
  double reservedRecords;  // the most records the table is sized for ahead
  size_t batchBytes;       // the bytes of lines the writer gathers for one write
};

// Large batches keep the writes, and the blocks of progress dots printed
// before each, few.
inline constexpr ListLimits shippedLimits = {INT32_MAX, 1 << 24, 1024 * 1024};
inline constexpr ListLimits smallLimits = {256 * 1024, 1 << 12, 64 * 1024};

#ifdef ROSTERHOP_SMALL_LIMITS
inline constexpr ListLimits listLimits = smallLimits;
#else
inline constexpr ListLimits listLimits = shippedLimits;
#endif
