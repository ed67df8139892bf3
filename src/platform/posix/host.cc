#include "platform/posix/host.h"

#include <cstdlib>

namespace platform {

status_t hostPath(const char* beosPath, std::string* host) {
  if (!beosPath) return B_BAD_VALUE;
  if (!*beosPath) return B_ENTRY_NOT_FOUND;
  if (*beosPath != '/') return B_BAD_VALUE;
  // Read on every call: nothing may keep a root that has since changed.
  const char* root = std::getenv("ROSTERHOP_ROOT");
  host->assign(root ? root : "");
  host->append(beosPath);
  return B_OK;
}

}  // namespace platform
