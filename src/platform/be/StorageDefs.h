// Open modes of files: open(2)'s own flags, which a BFile passes on
// unchanged (so O_NONBLOCK and the like may be added to them).
#pragma once

#include <fcntl.h>

#define B_READ_ONLY O_RDONLY
#define B_READ_WRITE O_RDWR
#define B_FAIL_IF_EXISTS O_EXCL  // with B_CREATE_FILE: fail when anything is at the path
#define B_CREATE_FILE O_CREAT

// The size of a buffer for a file name and its NUL, as in Haiku.
#define B_FILE_NAME_LENGTH 256
// The size of a buffer for a whole path and its NUL.
#define B_PATH_NAME_LENGTH 1024
// The size of the buffer that GetNextAttrName() fills with an attribute's
// name and its NUL.
#define B_ATTR_NAME_LENGTH (B_FILE_NAME_LENGTH - 1)
