#pragma once
// Spins its object about its own z axis at rotateSpeed degrees per second.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Reflect.h"

class Rotate : public engine::Component {
 public:
  float rotateSpeed = 360;
  engine::Vector3 _rotate{0};

  static void Reflect(engine::Fields<Rotate>& f);

  void Start() override;
  void Update() override;
};
