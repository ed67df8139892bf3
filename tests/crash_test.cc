// A real process replacing a large Gim-ICQ list is killed with SIGKILL at
// random moments; after every kill the list is the old one or the new one,
// whole, and what the killed runs left behind does not disturb the next run.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/forms.h"
#include "support/run_tool.h"
#include "support/spawn.h"
#include "support/temp_root.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<Contact> makeContacts(int count, int32_t firstUin, const std::string& prefix) {
  std::vector<Contact> contacts;
  for (int i = 0; i < count; ++i)
    contacts.push_back({firstUin + i, prefix + std::to_string(i) + " K\xc4\xb1l\xc4\xb1\xc3\xa7", i % 3 != 0});
  return contacts;
}

TEST(CrashTest, AKilledRunLeavesTheOldListOrTheNewOneWhole) {
  TempRoot root(false);
  const std::string oldList = gimListText(makeContacts(20000, 500000, "Old friend "));
  const std::string newList = gimListText(makeContacts(30000, 100000, "Contact "));
  root.writeFile(gimList(1), newList);
  const std::vector<std::string> args = {"1", "gim", "to", "2", "gim"};

  root.writeFile(gimList(2), oldList);
  Clock::time_point start = Clock::now();
  ToolRun whole = runTool(args, root.dir());
  Clock::duration runTime = Clock::now() - start;
  ASSERT_EQ(0, whole.status) << whole.out;
  ASSERT_EQ(newList, root.readFile(gimList(2)));

  unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> delay(0, std::chrono::duration_cast<std::chrono::microseconds>(runTime).count());

  int killed = 0, leftOld = 0;
  const int kills = 40;
  for (int k = 0; k < kills; ++k) {
    root.writeFile(gimList(2), oldList);
    HeldTool tool(args, root.dir());
    tool.release();
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(tool.pid(), SIGKILL);
    if (tool.wait() == 128 + SIGKILL) ++killed;
    std::string list = root.readFile(gimList(2));
    EXPECT_TRUE(list == oldList || list == newList) << "kill " << k << ": a list of " << list.size() << " bytes";
    if (list == oldList) ++leftOld;
  }
  size_t leftovers = entriesOf(root.host(gimDir())).size() - 2;
  std::printf("%d kills, %d in flight (%d left the old list, %zu files left behind), run time %lld us\n", kills,
              killed, leftOld, leftovers,
              static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(runTime).count()));

  // The next run, among whatever the killed ones left, replaces the list whole.
  root.writeFile(gimList(2), oldList);
  ToolRun after = runTool(args, root.dir());
  EXPECT_EQ(whole.out, after.out);
  EXPECT_EQ(0, after.status);
  EXPECT_EQ(newList, root.readFile(gimList(2)));
}

}  // namespace
