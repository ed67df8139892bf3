// Attribute type codes: four ASCII letters, the first the most significant
// byte.
#pragma once

#include <SupportDefs.h>

constexpr type_code B_STRING_TYPE = 0x43535452;  // 'CSTR'
constexpr type_code B_BOOL_TYPE = 0x424F4F4C;    // 'BOOL'
// As BNodeInfo::SetType stores a file's type in "BEOS:TYPE".
constexpr type_code B_MIME_STRING_TYPE = 0x4D494D53;  // 'MIMS'
