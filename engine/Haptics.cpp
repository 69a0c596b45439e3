#include "engine/Haptics.h"

#include <utility>

namespace engine {

void Haptics::SetDevice(Device device) { device_ = std::move(device); }

bool Haptics::Vibrate(int milliseconds) {
  ++requests_;
  // Switched off, no device, or nothing to feel.
  if (!Enabled() || !device_ || milliseconds <= 0) return false;
  if (!device_(milliseconds)) return false;
  ++delivered_;
  return true;
}

}  // namespace engine
