// Status codes.
#pragma once

#include <SupportDefs.h>

// Statuses: 0 is success, every error is negative. The values are the
// platform's own, written as 32-bit two's complement.
constexpr status_t B_OK = 0;
constexpr status_t B_ERROR = -1;
constexpr status_t B_NO_MEMORY = static_cast<status_t>(0x80000000);
constexpr status_t B_PERMISSION_DENIED = static_cast<status_t>(0x80000002);
constexpr status_t B_BAD_VALUE = static_cast<status_t>(0x80000005);
constexpr status_t B_BUSY = static_cast<status_t>(0x8000000E);
constexpr status_t B_NOT_ALLOWED = static_cast<status_t>(0x8000000F);
constexpr status_t B_NO_INIT = static_cast<status_t>(0x80000019);
constexpr status_t B_FILE_ERROR = static_cast<status_t>(0x80006000);
constexpr status_t B_FILE_EXISTS = static_cast<status_t>(0x80006002);
constexpr status_t B_ENTRY_NOT_FOUND = static_cast<status_t>(0x80006003);
constexpr status_t B_NAME_TOO_LONG = static_cast<status_t>(0x80006004);
constexpr status_t B_NOT_A_DIRECTORY = static_cast<status_t>(0x80006005);
constexpr status_t B_IS_A_DIRECTORY = static_cast<status_t>(0x80006009);
constexpr status_t B_NO_MORE_FDS = static_cast<status_t>(0x8000600A);
constexpr status_t B_CROSS_DEVICE_LINK = static_cast<status_t>(0x8000600B);
constexpr status_t B_LINK_LIMIT = static_cast<status_t>(0x8000600C);
// The host's EOVERFLOW, among the statuses of errors without one of their own
// (Haiku's too is its EOVERFLOW).
constexpr status_t B_BUFFER_OVERFLOW = static_cast<status_t>(0x80007000 + 75);
// Haiku's EOPNOTSUPP: an operation the file system does not offer.
constexpr status_t B_NOT_SUPPORTED = static_cast<status_t>(0x80007000 + 43);
