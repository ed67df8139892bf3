// Open modes of files.
#pragma once

#include <SupportDefs.h>

// Open modes of BFile.
constexpr uint32_t B_READ_ONLY = 0;
constexpr uint32_t B_WRITE_ONLY = 1;
constexpr uint32_t B_READ_WRITE = 2;
constexpr uint32_t B_CREATE_FILE = 0x200;
constexpr uint32_t B_ERASE_FILE = 0x400;
constexpr uint32_t B_FAIL_IF_EXISTS = 0x800;  // with B_CREATE_FILE: fail when the file exists

// Room for a leaf name and its NUL, as Haiku gives it.
constexpr int B_FILE_NAME_LENGTH = 256;
