#pragma once
// Per-instance stream of an instanced draw; the layout matches the
// a_InstanceMatrix / a_InstanceColor inputs of the instanced shaders.
#include "engine/Math.h"

namespace engine {

struct InstanceData {
  Matrix4 world{1.0f};
  Color color = Color::White();
};
static_assert(sizeof(InstanceData) == 20 * sizeof(float), "instance stride is 20 floats");

}  // namespace engine
