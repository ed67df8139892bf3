// Status codes: 0 is success, every error negative, with Haiku's values.
#pragma once

#include <SupportDefs.h>

// Since errors are all below zero, calls such as BFile::Read can return a byte count or a status
// in one signed value, and a count of 0 is no error.
constexpr status_t B_OK = 0;
// Lies outside the numbered ranges below, so a test by range would miss it.
constexpr status_t B_ERROR = -1;

// The cast gives the lowest 32-bit value, so adding the small positive offsets below can't
// overflow and the sums stay negative.
constexpr status_t B_GENERAL_ERROR_BASE = static_cast<status_t>(0x80000000);
constexpr status_t B_OS_ERROR_BASE = B_GENERAL_ERROR_BASE + 0x1000;
// For example, B_ENTRY_NOT_FOUND is 0x80000000 + 0x6000 + 3 = 0x80006003, or -2147459069 as a
// signed number.
constexpr status_t B_STORAGE_ERROR_BASE = B_GENERAL_ERROR_BASE + 0x6000;
// Where Haiku numbers the POSIX errors without a Be status of their own.
constexpr status_t B_POSIX_ERROR_BASE = B_GENERAL_ERROR_BASE + 0x7000;

constexpr status_t B_NO_MEMORY = B_GENERAL_ERROR_BASE + 0;
constexpr status_t B_IO_ERROR = B_GENERAL_ERROR_BASE + 1;
constexpr status_t B_PERMISSION_DENIED = B_GENERAL_ERROR_BASE + 2;
constexpr status_t B_BAD_VALUE = B_GENERAL_ERROR_BASE + 5;
constexpr status_t B_TIMED_OUT = B_GENERAL_ERROR_BASE + 9;
// From a person file's write, this ends writeToICBM's whole loop instead of counting as one failed
// contact.
constexpr status_t B_INTERRUPTED = B_GENERAL_ERROR_BASE + 10;
constexpr status_t B_WOULD_BLOCK = B_GENERAL_ERROR_BASE + 11;
constexpr status_t B_NO_INIT = B_GENERAL_ERROR_BASE + 13;
constexpr status_t B_BUSY = B_GENERAL_ERROR_BASE + 14;
constexpr status_t B_NOT_ALLOWED = B_GENERAL_ERROR_BASE + 15;

constexpr status_t B_BAD_ADDRESS = B_OS_ERROR_BASE + 0x301;
constexpr status_t B_NOT_AN_EXECUTABLE = B_OS_ERROR_BASE + 0x302;

constexpr status_t B_FILE_ERROR = B_STORAGE_ERROR_BASE + 0;
// writeToICBM passes over this status when it picks which directory to blame, as one already there
// will do.
constexpr status_t B_FILE_EXISTS = B_STORAGE_ERROR_BASE + 2;
constexpr status_t B_ENTRY_NOT_FOUND = B_STORAGE_ERROR_BASE + 3;
constexpr status_t B_NAME_TOO_LONG = B_STORAGE_ERROR_BASE + 4;
constexpr status_t B_NOT_A_DIRECTORY = B_STORAGE_ERROR_BASE + 5;
constexpr status_t B_DIRECTORY_NOT_EMPTY = B_STORAGE_ERROR_BASE + 6;
constexpr status_t B_DEVICE_FULL = B_STORAGE_ERROR_BASE + 7;
constexpr status_t B_READ_ONLY_DEVICE = B_STORAGE_ERROR_BASE + 8;
constexpr status_t B_IS_A_DIRECTORY = B_STORAGE_ERROR_BASE + 9;
constexpr status_t B_NO_MORE_FDS = B_STORAGE_ERROR_BASE + 10;
constexpr status_t B_CROSS_DEVICE_LINK = B_STORAGE_ERROR_BASE + 11;
constexpr status_t B_LINK_LIMIT = B_STORAGE_ERROR_BASE + 12;
constexpr status_t B_BUSTED_PIPE = B_STORAGE_ERROR_BASE + 13;

// POSIX errors under their Be names.
constexpr status_t B_TOO_MANY_ARGS = B_POSIX_ERROR_BASE + 1;              // E2BIG
constexpr status_t B_FILE_TOO_LARGE = B_POSIX_ERROR_BASE + 4;             // EFBIG
constexpr status_t B_DEVICE_NOT_FOUND = B_POSIX_ERROR_BASE + 7;           // ENODEV
constexpr status_t B_RESULT_NOT_REPRESENTABLE = B_POSIX_ERROR_BASE + 17;  // ERANGE
constexpr status_t B_BUFFER_OVERFLOW = B_POSIX_ERROR_BASE + 41;           // EOVERFLOW
// Kept apart from B_ENTRY_NOT_FOUND: on that, copyAccessAcl strips the target's ACL, but on this
// it leaves the target alone.
constexpr status_t B_NOT_SUPPORTED = B_POSIX_ERROR_BASE + 43;             // EOPNOTSUPP
