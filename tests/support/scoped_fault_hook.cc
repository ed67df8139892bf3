/*
 * Keeps the callable in a file-wide variable that a plain function forwards to, because
 * setFaultHook is handed a function without captured state.
 */
#include "support/scoped_fault_hook.h"

#include <stdexcept>

namespace {

ScopedFaultHook::Hook armed;

int callArmed(platform::HostCall call, platform::HostTarget target) { return armed(call, target); }

}  // namespace

ScopedFaultHook::ScopedFaultHook(Hook hook) {
  if (armed) throw std::logic_error("a fault hook is armed already");
  armed = std::move(hook);
  platform::setFaultHook(callArmed);
}

ScopedFaultHook::~ScopedFaultHook() {
  // The layer lets go of callArmed first, so it cannot reach an emptied armed.
  platform::setFaultHook(nullptr);
  armed = nullptr;
}
