#include "run/progress.h"

#include <algorithm>
#include <cstdio>
#include <string>

void printDots(int count) {
  // A block larger than the standard output's buffer goes out in one write.
  static const std::string dots(64 * 1024, '.');
  for (; count > 0; count -= static_cast<int>(dots.size()))
    std::fwrite(dots.data(), 1, std::min(static_cast<size_t>(count), dots.size()), stdout);
}
