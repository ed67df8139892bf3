// The Be API's basic types.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

typedef int32_t int32;
typedef uint32_t uint32;

typedef int32 status_t;
typedef uint32 type_code;

#include <Errors.h>
