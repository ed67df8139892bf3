/*
 * Translates between Linux errno values and Be status codes through a single table that both
 * functions scan from the top. statusFromErrno matches on the errno column and errnoFromStatus on
 * the status column. The first matching row wins, so row order decides the answer where two rows
 * share a value.
 */
#include <cerrno>

#include "platform/posix/host.h"

namespace platform {

namespace {

// Each errno Haiku's host kit has a status for; an errno maps to its first
// row's status.
struct ErrnoStatus {
  int err;
  status_t status;
};

// The POSIX errors without a Be status of their own, in Haiku's numbering.
constexpr status_t posixError(int n) { return B_POSIX_ERROR_BASE + n; }

// On Linux ENOTSUP and EOPNOTSUPP are the same number, so their two rows serve one direction each:
// that errno gives posixError(56) from the upper row, while B_NOT_SUPPORTED is found in the lower
// one on the way back. Swapping them would change what statusFromErrno returns.
constexpr ErrnoStatus errnoStatuses[] = {
    {EPERM, B_NOT_ALLOWED},
    {ENOENT, B_ENTRY_NOT_FOUND},
    {ESRCH, posixError(13)},
    {EINTR, B_INTERRUPTED},
    {EIO, B_IO_ERROR},
    {ENXIO, posixError(11)},
    {E2BIG, B_TOO_MANY_ARGS},
    {ENOEXEC, B_NOT_AN_EXECUTABLE},
    {EBADF, B_FILE_ERROR},
    {ECHILD, posixError(2)},
    {EAGAIN, B_WOULD_BLOCK},  // EWOULDBLOCK too
    {ENOMEM, B_NO_MEMORY},
    {EACCES, B_PERMISSION_DENIED},
    {EFAULT, B_BAD_ADDRESS},
    {EBUSY, B_BUSY},
    {EEXIST, B_FILE_EXISTS},
    {EXDEV, B_CROSS_DEVICE_LINK},
    {ENODEV, B_DEVICE_NOT_FOUND},
    {ENOTDIR, B_NOT_A_DIRECTORY},
    {EISDIR, B_IS_A_DIRECTORY},
    {EINVAL, B_BAD_VALUE},
    {ENFILE, posixError(6)},
    {EMFILE, B_NO_MORE_FDS},
    {ENOTTY, posixError(10)},
    {ETXTBSY, posixError(59)},
    {EFBIG, B_FILE_TOO_LARGE},
    {ENOSPC, B_DEVICE_FULL},
    {ESPIPE, posixError(12)},
    {EROFS, B_READ_ONLY_DEVICE},
    {EMLINK, posixError(5)},
    {EPIPE, B_BUSTED_PIPE},
    {EDOM, posixError(16)},
    {ERANGE, B_RESULT_NOT_REPRESENTABLE},
    {EDEADLK, posixError(3)},
    {ENAMETOOLONG, B_NAME_TOO_LONG},
    {ENOLCK, posixError(8)},
    {ENOSYS, posixError(9)},
    {ENOTEMPTY, B_DIRECTORY_NOT_EMPTY},
    {ELOOP, B_LINK_LIMIT},
    {ENOMSG, posixError(39)},
    {EIDRM, posixError(50)},
    {ENOSTR, posixError(55)},
    {ENODATA, posixError(52)},
    {ETIME, posixError(58)},
    {ENOSR, posixError(54)},
    {ENOLINK, posixError(53)},
    {EPROTO, posixError(57)},
    {EMULTIHOP, posixError(51)},
    {EBADMSG, posixError(46)},
    {EOVERFLOW, B_BUFFER_OVERFLOW},
    {EILSEQ, posixError(38)},
    {ENOTSOCK, posixError(44)},
    {EDESTADDRREQ, posixError(48)},
    {EMSGSIZE, posixError(42)},
    {EPROTOTYPE, posixError(18)},
    {ENOPROTOOPT, posixError(34)},
    {EPROTONOSUPPORT, posixError(19)},
    // One errno on Linux: as in Haiku's host kit, ENOTSUP's status.
    {ENOTSUP, posixError(56)},
    {EOPNOTSUPP, B_NOT_SUPPORTED},
    {EPFNOSUPPORT, posixError(20)},
    {EAFNOSUPPORT, posixError(21)},
    {EADDRINUSE, posixError(22)},
    {EADDRNOTAVAIL, posixError(23)},
    {ENETDOWN, posixError(24)},
    {ENETUNREACH, posixError(25)},
    {ENETRESET, posixError(26)},
    {ECONNABORTED, posixError(27)},
    {ECONNRESET, posixError(28)},
    {ENOBUFS, posixError(35)},
    {EISCONN, posixError(29)},
    {ENOTCONN, posixError(30)},
    {ESHUTDOWN, posixError(31)},
    {ETIMEDOUT, B_TIMED_OUT},
    {ECONNREFUSED, posixError(32)},
    {EHOSTDOWN, posixError(45)},
    {EHOSTUNREACH, posixError(33)},
    {EALREADY, posixError(37)},
    {EINPROGRESS, posixError(36)},
    {ESTALE, posixError(40)},
    {EDQUOT, posixError(49)},
    {ECANCELED, posixError(47)},
};

}  // namespace

status_t statusFromErrno(int err) {
  // No row holds 0, so without this test the last line would return -0, which is B_OK, and a
  // failure whose errno was lost would pass for success.
  if (err == 0) return B_ERROR;
  for (const ErrnoStatus& row : errnoStatuses)
    if (row.err == err) return row.status;
  // As the kit does: negated, no status of Haiku's.
  return -err;
}

// Gives 0 for B_OK, for B_ERROR and for the negated errnos that have no row: EOWNERDEAD becomes
// -EOWNERDEAD and comes back as 0. Callers must read 0 as no known errno, not as success.
int errnoFromStatus(status_t status) {
  for (const ErrnoStatus& row : errnoStatuses)
    if (row.status == status) return row.err;
  return 0;
}

}  // namespace platform
