// The test toolkit's live children: a caller meets what a child set up only
// once the child says it is ready, and a child that ends first says why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "support/lock_holder.h"
#include "support/process.h"
#include "support/temp_root.h"

namespace {

// Whether this process can take the lock of the file now, as the tool tries.
bool lockIsFree(const std::string& hostPath) {
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (fd >= 0) close(fd);
  return free;
}

// The message of what fn throws; "" when it throws nothing.
template <typename Fn>
std::string thrown(Fn fn) {
  try {
    fn();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(ChildTest, ALockHolderHoldsTheLockFromItsStartUntilItGoes) {
  TempRoot root(false);
  root.writeFile("/file", "");
  const std::string file = root.host("/file");
  {
    LockHolder holder(file);
    EXPECT_FALSE(lockIsFree(file));
    EXPECT_NE("", thrown([&] { LockHolder second(file); })) << "a second holder took a held lock";
  }
  EXPECT_TRUE(lockIsFree(file));
}

TEST(ChildTest, AChildThatEndsBeforeItIsReadyFailsTheWaitWithItsStatusAndReason) {
  Child child([] {
    std::fprintf(stderr, "nothing to set up");
    _exit(3);
  });
  child.release();
  std::string message = thrown([&] { child.waitReady(); });
  EXPECT_NE(std::string::npos, message.find("ended before it was ready, with status 3")) << message;
  EXPECT_NE(std::string::npos, message.find("nothing to set up")) << message;

  TempRoot root(false);
  message = thrown([&] { LockHolder holder(root.host("/missing")); });
  EXPECT_NE(std::string::npos, message.find("cannot lock " + root.host("/missing") + ": No such file or directory"))
      << message;
}

}  // namespace
