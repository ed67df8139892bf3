#include "platform/system.h"

#include <cstring>

#include "platform/posix/host.h"

namespace platform {

std::string hostPathOf(const char* beosPath) {
  std::string host;
  return hostPath(beosPath, &host) == B_OK ? host : std::string(beosPath ? beosPath : "");
}

std::string reasonOf(status_t status) {
  int err = errnoFromStatus(status);
  if (err != 0) return std::strerror(err);
  switch (status) {
    case B_NO_INIT: return "Not initialized";
    case B_ERROR: return "General system error";
    default: return "Unknown error " + std::to_string(status);
  }
}

}  // namespace platform
