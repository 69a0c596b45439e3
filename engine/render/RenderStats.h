#pragma once
#include <cstdint>

namespace engine {

// Counters since the last Renderer::BeginFrame().
struct RenderStats {
  int drawCalls = 0;
  int64_t triangles = 0;
  int instances = 0;
};

}  // namespace engine
