#pragma once
// One mesh to draw with a material pass (pass < 0: every pass in order).
#include "engine/Material.h"
#include "engine/Mesh.h"

namespace engine {

struct DrawItem {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  Matrix4 world{1.0f};
  int pass = -1;
};

}  // namespace engine
