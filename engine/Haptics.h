#pragma once
// Short buzzes of the device the game is played on. The engine holds the
// switch and the count; the platform layer (the window's rumble, a phone's
// vibrator) plugs in what actually moves. Without a device a buzz does nothing.
#include <functional>
#include <optional>

namespace engine {

class Haptics {
 public:
  // Plays one buzz of `milliseconds`; true when the device took it.
  using Device = std::function<bool(int milliseconds)>;

  // The platform layer's device; an empty one means the game has none.
  static void SetDevice(Device device);
  static bool HasDevice() { return static_cast<bool>(device_); }

  // The player's switch. Until the player chooses, buzzing is on exactly when
  // there is a device to buzz.
  static void SetChoice(std::optional<bool> on) { choice_ = on; }
  static bool Enabled() { return choice_.value_or(HasDevice()); }

  // A buzz, when switched on and a device is there. Every request is counted,
  // delivered or not, so the game's cues can be checked without a device.
  static bool Vibrate(int milliseconds);
  static int Requests() { return requests_; }
  static int Delivered() { return delivered_; }
  static void ResetCounts() { requests_ = delivered_ = 0; }

 private:
  static inline Device device_;
  static inline std::optional<bool> choice_;
  static inline int requests_ = 0, delivered_ = 0;
};

}  // namespace engine
