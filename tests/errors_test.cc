#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <Errors.h>

#include "platform/posix/host.h"
#include "platform/system.h"

using platform::statusFromErrno;

TEST(StatusFromErrno, MapsEachHostErrorOntoItsStatus) {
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
      {"EPERM", EPERM, B_PERMISSION_DENIED},
      {"EROFS", EROFS, B_NOT_ALLOWED},
      {"ENAMETOOLONG", ENAMETOOLONG, B_NAME_TOO_LONG},
      {"ELOOP", ELOOP, B_LINK_LIMIT},
      {"EMFILE", EMFILE, B_NO_MORE_FDS},
      {"ENFILE", ENFILE, B_NO_MORE_FDS},
      {"ENOMEM", ENOMEM, B_NO_MEMORY},
      {"EBUSY", EBUSY, B_BUSY},
      {"EINVAL", EINVAL, B_BAD_VALUE},
      {"EIO", EIO, B_FILE_ERROR},
      {"EXDEV", EXDEV, B_CROSS_DEVICE_LINK},
  };
  for (const Row& row : rows) EXPECT_EQ(statusFromErrno(row.err), row.status) << row.name;
}

// An error without a status of its own is still a failure, is told apart
// from every listed one, and keeps the system's reason.
TEST(StatusFromErrno, UnlistedErrorsKeepTheirReason) {
  const status_t listed[] = {B_OK, B_ERROR, B_FILE_EXISTS, B_ENTRY_NOT_FOUND, B_FILE_ERROR, B_BAD_VALUE};
  for (int err : {ENOSPC, ENODATA, E2BIG, EDQUOT}) {
    status_t status = statusFromErrno(err);
    EXPECT_LT(status, 0) << err;
    for (status_t other : listed) EXPECT_NE(status, other) << err;
    EXPECT_EQ(platform::reasonOf(status), std::strerror(err)) << err;
  }
  EXPECT_EQ(platform::reasonOf(B_ENTRY_NOT_FOUND), std::strerror(ENOENT));
}
