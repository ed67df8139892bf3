// Arms the platform layer's fault hook in this process for as long as the
// object lives, and disarms it when it goes, whatever way the scope is left.
#pragma once

#include <functional>

#include "platform/posix/fault.h"

class ScopedFaultHook {
 public:
  using Hook = std::function<int(platform::HostCall, platform::HostTarget)>;
  // One at a time: the layer has one hook.
  explicit ScopedFaultHook(Hook hook);
  ~ScopedFaultHook();
  ScopedFaultHook(const ScopedFaultHook&) = delete;
  ScopedFaultHook& operator=(const ScopedFaultHook&) = delete;
};
