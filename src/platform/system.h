// What the program needs of the system beyond the Be API, for telling a
// user where and why something failed.
#pragma once

#include <SupportDefs.h>

#include <string>

namespace platform {

// Where a BeOS path lies on the machine the tool runs on, as the user
// would look for it.
std::string hostPathOf(const char* beosPath);
// The system's reason for a failure status, in words.
std::string reasonOf(status_t status);

}  // namespace platform
