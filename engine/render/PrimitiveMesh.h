#pragma once
// Builders for scenery and character parts. Winding follows the engine's
// convention: cross(b - a, c - a) points out of the surface.
#include "engine/Mesh.h"

namespace engine {

class PrimitiveMesh {
 public:
  // Axis-aligned box centred on `center`.
  static Mesh Cube(const Vector3& size = Vector3(1), const Vector3& center = Vector3(0));
  // A quad in the xy plane facing -z (towards a camera looking along +z),
  // uv (0,0) at its bottom-left.
  static Mesh Quad(float width = 1, float height = 1);
  static Mesh Sphere(float radius = 0.5f, int segments = 16, int rings = 12, const Vector3& center = Vector3(0));
  // Along y, centred on `center`, with caps.
  static Mesh Cylinder(float radius = 0.5f, float height = 1, int segments = 16, const Vector3& center = Vector3(0));
  // Along y; `height` includes the two hemispheres.
  static Mesh Capsule(float radius = 0.25f, float height = 1, int segments = 12, int rings = 8,
                      const Vector3& center = Vector3(0));
};

}  // namespace engine
