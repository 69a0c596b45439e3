/*
 * Takes over a cell's rings and rebuilds its wall arrays from them, with a front and back vertex
 * per point and two triangles per edge.
 */
#include "digging/DestructibleBlock.h"

#include "digging/VectorEx.h"

using engine::Vector2;
using engine::Vector3;

void DestructibleBlock::UpdateSubEdgeMesh(ClipperLib::Paths&& inPolygons, float depth) {
  polygons.clear();
  polygons = std::move(inPolygons);

  size_t points = 0;
  for (const auto& ring : polygons) points += ring.size();
  // A single ring of 4 points needs 8 vertices and 24 indices.
  const size_t nv = 2 * points;
  const size_t nt = 6 * points;
  // Resizing keeps the capacity from earlier cuts, so steady digging does not allocate.
  subVertices.resize(nv);
  subTexCoords.resize(nv);
  subNormals.resize(nv);
  subTriangles.resize(nt);

  uint32_t V = 0;
  size_t T = 0;
  for (const auto& ring : polygons) {
    const uint32_t m = static_cast<uint32_t>(ring.size());
    for (uint32_t k = 0; k < m; ++k) {
      const Vector3 f = VectorEx::ToVector3f(ring[k]);
      const uint32_t front = V + 2 * k;
      subVertices[front] = f;
      subVertices[front + 1] = Vector3(f.x, f.y, f.z + depth);
      subTexCoords[front] = Vector2(0.0f, 0.0f);
      subTexCoords[front + 1] = Vector2(0.0f, 0.1f);
      subNormals[front] = Vector3(0.0f, 1.0f, 0.0f);
      subNormals[front + 1] = Vector3(0.0f, 1.0f, 0.0f);
      // The last point wraps to the ring's first vertex, closing the wall. For that 4-point ring,
      // k = 3 has front 6 and next 0, giving triangles 6, 0, 7 and 0, 1, 7.
      const uint32_t next = (k == m - 1) ? V : front + 2;
      uint32_t* t = &subTriangles[T + 6 * k];
      t[0] = front;
      t[1] = next;
      t[2] = front + 1;
      t[3] = next;
      t[4] = next + 1;
      t[5] = front + 1;
    }
    // Moves past this ring's vertices so the next ring's indices do not refer to them.
    V += 2 * m;
    T += 6 * m;
  }
}
