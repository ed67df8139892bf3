// Open modes of files: open(2)'s own flags, which a BFile passes on as they
// are (so O_NONBLOCK may be added to them too).
#pragma once

#include <fcntl.h>

#define B_READ_ONLY O_RDONLY
#define B_READ_WRITE O_RDWR
#define B_FAIL_IF_EXISTS O_EXCL  // with B_CREATE_FILE: fail when anything is at the path
#define B_CREATE_FILE O_CREAT

// Room for a leaf name and its NUL, as Haiku gives it.
#define B_FILE_NAME_LENGTH 256
// Room for a whole path and its NUL.
#define B_PATH_NAME_LENGTH 1024
// Room for an attribute's name and its NUL, as GetNextAttrName() fills it.
#define B_ATTR_NAME_LENGTH (B_FILE_NAME_LENGTH - 1)
