#include "platform/posix/host.h"

#include <cstdlib>
#include <memory>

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

namespace {

// The host path with every link followed and no "." or "..", or an empty
// string with errno set.
std::string realPathOf(const std::string& host) {
  char* found = nullptr;
  if (hostCall(HostCall::Stat, host.c_str(), [&] { return (found = realpath(host.c_str(), nullptr)) ? 0 : -1; }) < 0)
    return std::string();
  std::unique_ptr<char, decltype(&std::free)> real(found, &std::free);
  return real.get();
}

}  // namespace

status_t beosPathOf(const std::string& host, std::string* beosPath) {
  const char* root = std::getenv("ROSTERHOP_ROOT");
  std::string realRoot = realPathOf(root && *root ? root : "/");
  if (realRoot.empty()) return statusFromErrno(errno);
  std::string real = realPathOf(host);
  if (real.empty()) return statusFromErrno(errno);
  if (realRoot == "/") {
    *beosPath = real;
  } else if (real == realRoot) {
    *beosPath = "/";
  } else if (real.compare(0, realRoot.size(), realRoot) == 0 && real[realRoot.size()] == '/') {
    *beosPath = real.substr(realRoot.size());
  } else {
    return B_ENTRY_NOT_FOUND;
  }
  return B_OK;
}

}  // namespace platform
