#pragma once
#include "digging/CircleClipperBase.h"

// Dig tool driven by the finger (or mouse): cuts every registered trunk
// where the first touch is, projected onto the world plane z = 0.
class RuntimeCircleClipper : public CircleClipperBase {
 public:
  static void Reflect(engine::Fields<RuntimeCircleClipper>& f);
  void Update() override { UpdateTouch(); }
};
