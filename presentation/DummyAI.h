#pragma once
// Test stand-in for a character: the arrow keys move it 0.02 per frame in its
// own axes (Up/Down along z, Left/Right along x).
#include "engine/Component.h"

class DummyAI : public engine::Component {
 public:
  static constexpr float kStep = 0.02f;
  void Update() override;
};
