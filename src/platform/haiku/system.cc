// On Haiku a BeOS path is the path itself, and a status is an errno.
#include "platform/system.h"

#include <cstring>

namespace platform {

std::string hostPathOf(const char* beosPath) { return beosPath ? beosPath : ""; }

std::string reasonOf(status_t status) { return std::strerror(status); }

}  // namespace platform
