#pragma once
#include "engine/Input.h"

// The touches the dig tools read; on desktop the left mouse button is touch 0.
class TouchUtility {
 public:
  static inline bool Enabled = true;

  static int TouchCount() { return engine::Input::touchCount(); }
  // Throws std::out_of_range past TouchCount().
  static const engine::Touch& GetTouch(int index) { return engine::Input::GetTouch(index); }
};
