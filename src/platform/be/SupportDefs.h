// The Be API's basic types.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

typedef int32_t status_t;
typedef uint32_t type_code;

#include <Errors.h>
