// On Haiku a BeOS path is the path itself, and a status is an errno.
#include "platform/system.h"

#include <cstring>

namespace platform {

std::string hostPathOf(const char* beosPath) { return beosPath ? beosPath : ""; }

std::string reasonOf(status_t status) {
#ifdef HAIKU_HOST_PLATFORM_LINUX
  // Haiku's kits built for a Linux host keep Haiku's statuses, and their C
  // library turns one into the host's errno for its strerror (a remapping
  // that the C++ library's <cstring> undoes for std::strerror).
  return _haiku_build_strerror(status);
#else
  return std::strerror(status);
#endif
}

}  // namespace platform
