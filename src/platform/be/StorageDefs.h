// Open modes are open(2)'s own flags, so that others may be added to them.
#pragma once

#include <fcntl.h>

#define B_READ_ONLY O_RDONLY
#define B_READ_WRITE O_RDWR
#define B_FAIL_IF_EXISTS O_EXCL
#define B_CREATE_FILE O_CREAT

// A name and its NUL.
#define B_FILE_NAME_LENGTH 256
#define B_ATTR_NAME_LENGTH (B_FILE_NAME_LENGTH - 1)
