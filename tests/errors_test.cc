#include <gtest/gtest.h>

#include <cerrno>

#include "platform/Errors.h"

TEST(StatusFromErrno, MapsEachHostErrorOntoItsStatus) {
  struct Row {
    const char* name;
    int err;
    status_t status;
  };
  const Row rows[] = {
      {"none", 0, B_OK},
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
      // Anything unlisted is still a failure, never success.
      {"ENOSPC", ENOSPC, B_ERROR},
      {"ENODATA", ENODATA, B_ERROR},
  };
  for (const Row& row : rows) EXPECT_EQ(statusFromErrno(row.err), row.status) << row.name;
}
