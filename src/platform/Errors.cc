/*
 * Maps a host errno to a Be status; some share one, so the errno cannot be recovered.
 */
#include "platform/Errors.h"

#include <cerrno>

status_t statusFromErrno(int err) {
  switch (err) {
    case 0: return B_OK;
    case EEXIST: return B_FILE_EXISTS;
    case ENOENT: return B_ENTRY_NOT_FOUND;
    case ENOTDIR: return B_NOT_A_DIRECTORY;
    case EISDIR: return B_IS_A_DIRECTORY;
    case EACCES:
    case EPERM: return B_PERMISSION_DENIED;
    case EROFS: return B_NOT_ALLOWED;
    case ENAMETOOLONG: return B_NAME_TOO_LONG;
    case ELOOP: return B_LINK_LIMIT;
    case EMFILE:
    case ENFILE: return B_NO_MORE_FDS;
    case ENOMEM: return B_NO_MEMORY;
    case EBUSY: return B_BUSY;
    case EINVAL: return B_BAD_VALUE;
    case EIO: return B_FILE_ERROR;
    // An errno not listed, such as ENOSPC, still comes back as a failure, but without its cause.
    default: return B_ERROR;
  }
}
