#include <cerrno>

#include "platform/posix/host.h"

namespace platform {

namespace {

// Host errors that have a Be status of their own; the first errno listed for
// a status is the one it stands for.
struct ErrnoStatus {
  int err;
  status_t status;
};

constexpr ErrnoStatus errnoStatuses[] = {
    {EEXIST, B_FILE_EXISTS},      {ENOENT, B_ENTRY_NOT_FOUND},  {ENOTDIR, B_NOT_A_DIRECTORY},
    {EISDIR, B_IS_A_DIRECTORY},   {EACCES, B_PERMISSION_DENIED}, {EPERM, B_PERMISSION_DENIED},
    {EROFS, B_NOT_ALLOWED},       {ENAMETOOLONG, B_NAME_TOO_LONG}, {ELOOP, B_LINK_LIMIT},
    {EMFILE, B_NO_MORE_FDS},      {ENFILE, B_NO_MORE_FDS},      {ENOMEM, B_NO_MEMORY},
    {EBUSY, B_BUSY},              {EINVAL, B_BAD_VALUE},        {EIO, B_FILE_ERROR},
    {EXDEV, B_CROSS_DEVICE_LINK},
};

// Any other errno is carried in a range of statuses of its own.
constexpr status_t otherErrnoBase = static_cast<status_t>(0x80007000);
constexpr int otherErrnoLimit = 0x1000;

}  // namespace

status_t statusFromErrno(int err) {
  for (const ErrnoStatus& row : errnoStatuses)
    if (row.err == err) return row.status;
  if (err > 0 && err < otherErrnoLimit) return otherErrnoBase + err;
  return B_ERROR;
}

int errnoFromStatus(status_t status) {
  for (const ErrnoStatus& row : errnoStatuses)
    if (row.status == status) return row.err;
  if (status > otherErrnoBase && status < otherErrnoBase + otherErrnoLimit) return status - otherErrnoBase;
  return 0;
}

}  // namespace platform
