#pragma once
#include <cstdint>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "engine/Math.h"

// One square cell of a trunk: the material left in it and its side walls.
class DestructibleBlock {
 public:
  ClipperLib::Paths polygons;
  std::vector<engine::Vector3> subVertices;
  std::vector<engine::Vector2> subTexCoords;
  std::vector<engine::Vector3> subNormals;
  // Indices into this cell's own vertex arrays.
  std::vector<uint32_t> subTriangles;

  DestructibleBlock() = default;

  // Adopts inPolygons (moved from) and rebuilds the walls: each ring edge
  // becomes one quad from the face (z = 0) back to z = depth.
  void UpdateSubEdgeMesh(ClipperLib::Paths&& inPolygons, float depth);
};
