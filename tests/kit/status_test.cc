// Our layer's status for every host errno, and its reason, against what
// Haiku's host kit gives: both probes print one line per errno, and every
// line must be the same.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

std::vector<std::string> linesOf(const char* probe) {
  ProcessRun run = runProcess({probe}, "");
  EXPECT_EQ(0, run.status) << probe << ": " << run.err;
  std::vector<std::string> lines;
  std::istringstream text(run.out);
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

TEST(StatusTest, EveryErrnoGivesTheKitsStatusAndReason) {
  const std::vector<std::string> ours = linesOf(ROSTERHOP_STATUS_PROBE);
  const std::vector<std::string> kits = linesOf(ROSTERHOP_KIT_STATUS_PROBE);
  ASSERT_EQ(ours.size(), kits.size());
  // Each line names its errno or status first.
  for (size_t n = 0; n < ours.size(); ++n) EXPECT_EQ(kits[n], ours[n]);
  EXPECT_EQ("1 0x8000000f Operation not permitted", ours.front()) << "the probe's first line";
}

}  // namespace
