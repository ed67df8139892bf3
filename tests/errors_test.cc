#include <Errors.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "platform/posix/host.h"
#include "platform/system.h"

using platform::errnoFromStatus;
using platform::reasonOf;
using platform::statusFromErrno;

TEST(StatusFromErrno, MapsEachHostErrorOntoHaikusStatus) {
  struct Row {
    const char* name;
    int err;
    status_t status;
  };
  const Row rows[] = {
      // A failed call is a failure whatever errno holds.
      {"no errno", 0, B_ERROR},
      {"EEXIST", EEXIST, B_FILE_EXISTS},
      {"ENOENT", ENOENT, B_ENTRY_NOT_FOUND},
      {"ENOTDIR", ENOTDIR, B_NOT_A_DIRECTORY},
      {"EISDIR", EISDIR, B_IS_A_DIRECTORY},
      {"EACCES", EACCES, B_PERMISSION_DENIED},
      {"EPERM", EPERM, B_NOT_ALLOWED},
      {"EROFS", EROFS, B_READ_ONLY_DEVICE},
      {"ENAMETOOLONG", ENAMETOOLONG, B_NAME_TOO_LONG},
      {"ELOOP", ELOOP, B_LINK_LIMIT},
      {"EMFILE", EMFILE, B_NO_MORE_FDS},
      {"ENFILE", ENFILE, B_POSIX_ERROR_BASE + 6},
      {"ENOMEM", ENOMEM, B_NO_MEMORY},
      {"EBUSY", EBUSY, B_BUSY},
      {"EINVAL", EINVAL, B_BAD_VALUE},
      {"EIO", EIO, B_IO_ERROR},
      {"EBADF", EBADF, B_FILE_ERROR},
      {"EXDEV", EXDEV, B_CROSS_DEVICE_LINK},
      {"ENOSPC", ENOSPC, B_DEVICE_FULL},
      {"EWOULDBLOCK", EWOULDBLOCK, B_WOULD_BLOCK},
      {"EOVERFLOW", EOVERFLOW, B_BUFFER_OVERFLOW},
      {"ENODATA", ENODATA, B_POSIX_ERROR_BASE + 52},
      // One errno here, and Haiku's ENOTSUP for it rather than EOPNOTSUPP.
      {"ENOTSUP", ENOTSUP, B_POSIX_ERROR_BASE + 56},
      {"EOPNOTSUPP", EOPNOTSUPP, B_POSIX_ERROR_BASE + 56},
      // Without a status of Haiku's, or one that Haiku's kit gives it.
      {"ENOTBLK", ENOTBLK, -ENOTBLK},
      {"EOWNERDEAD", EOWNERDEAD, -EOWNERDEAD},
  };
  for (const Row& row : rows) EXPECT_EQ(statusFromErrno(row.err), row.status) << row.name;
}

// Every errno is a failure of its own, so that a report tells them apart, and
// one with a status comes back from it with its own reason.
TEST(StatusFromErrno, EachErrnoIsItsOwnFailureAndKeepsItsReason) {
  std::map<status_t, int> seen;
  for (int err = 1; err <= 133; ++err) {
    status_t status = statusFromErrno(err);
    EXPECT_LT(status, 0) << err;
    EXPECT_TRUE(seen.emplace(status, err).second) << err << " and " << seen[status];
    if (status != -err) {
      EXPECT_EQ(errnoFromStatus(status), err) << err;
      EXPECT_EQ(reasonOf(status), std::strerror(err)) << err;
    }
  }
  EXPECT_EQ(reasonOf(statusFromErrno(EPERM)), "Operation not permitted");
  EXPECT_EQ(reasonOf(B_NOT_SUPPORTED), std::strerror(EOPNOTSUPP));
}

// A status that stands for no errno is told as Haiku's kit tells it: the
// host's words for an unknown number.
TEST(StatusFromErrno, StatusesWithoutAnErrnoAreToldByNumber) {
  EXPECT_EQ(errnoFromStatus(statusFromErrno(ENOTBLK)), 0);
  EXPECT_EQ(reasonOf(statusFromErrno(ENOTBLK)), "Unknown error -15");
  EXPECT_EQ(reasonOf(B_ERROR), "Unknown error -1");
  EXPECT_EQ(reasonOf(B_NO_INIT), "Unknown error -2147483635");
}
