/*
 * Builds simple shapes as vertices, UVs, normals and triangle indices. Cube and Quad are put
 * together from AddFace, Sphere and Capsule from Revolve, and Cylinder lays out its own side and
 * caps. All of them pass triangles through AddTriangle, which settles the winding from an outward
 * direction, so index order at the call does not matter. Vertices are repeated wherever a normal
 * or UV has to jump, and Touch comes after the arrays are filled.
 */
#include "engine/render/PrimitiveMesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;

// Adds a triangle wound so its cross product agrees with `outward`.
void AddTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c, const Vector3& outward) {
  const Vector3 n = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
  if (glm::dot(n, outward) < 0) std::swap(b, c);
  m.triangles.insert(m.triangles.end(), {a, b, c});
}

void AddFace(Mesh& m, const Vector3& center, const Vector3& normal, const Vector3& up, float halfW, float halfH) {
  // The right-hand side as seen from in front of the face: normal (0, 0, -1) with up (0, 1, 0)
  // gives (1, 0, 0). `up` must not be parallel to the normal, or this is zero and the face
  // collapses.
  const Vector3 right = glm::cross(up, -normal);
  // Each face gets four vertices of its own, so neighbouring faces keep separate normals and the
  // edges stay hard; a cube has 24.
  const uint32_t base = static_cast<uint32_t>(m.vertices.size());
  const Vector3 corners[4] = {center - right * halfW - up * halfH, center - right * halfW + up * halfH,
                              center + right * halfW + up * halfH, center + right * halfW - up * halfH};
  const Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    m.vertices.push_back(corners[i]);
    m.uv.push_back(uvs[i]);
    m.normals.push_back(normal);
  }
  AddTriangle(m, base, base + 1, base + 2, normal);
  AddTriangle(m, base, base + 2, base + 3, normal);
}

// A latitude/longitude surface of revolution about y: `profile(t)` gives
// (radius, y) for t in [0, 1] from the bottom pole to the top one.
template <class Profile>
Mesh Revolve(int segments, int rings, const Vector3& center, Profile profile) {
  Mesh m;
  // Fewer than three segments or two rings could not enclose a volume.
  segments = std::max(3, segments);
  rings = std::max(2, rings);
  for (int j = 0; j <= rings; ++j) {
    const float t = static_cast<float>(j) / rings;
    const auto [radius, y, ny] = profile(t);
    // Runs one past the last segment: the extra column repeats the first position with u = 1
    // instead of 0, so the texture does not run backwards across the last strip.
    for (int i = 0; i <= segments; ++i) {
      const float phi = 2.0f * kPi * i / segments;
      const Vector3 dir(std::cos(phi), 0, std::sin(phi));
      m.vertices.push_back(center + Vector3(dir.x * radius, y, dir.z * radius));
      m.uv.push_back({static_cast<float>(i) / segments, t});
      // `ny` is the y part of a unit normal and this is what is left for the horizontal part: 0.6
      // gives 0.8. The max guards the root against rounding below zero.
      const float nxz = std::sqrt(std::max(0.0f, 1.0f - ny * ny));
      m.normals.push_back(glm::normalize(Vector3(dir.x * nxz, ny, dir.z * nxz)));
    }
  }
  const uint32_t row = static_cast<uint32_t>(segments + 1);
  for (int j = 0; j < rings; ++j) {
    for (int i = 0; i < segments; ++i) {
      // `a` and `b` are neighbours in one row, `c` and `d` the ones above them. With 8 segments a
      // row is 9 vertices, so j = 1, i = 2 gives 11, 12, 20 and 21.
      const uint32_t a = j * row + i, b = a + 1, c = a + row, d = c + 1;
      const Vector3 out = m.normals[a] + m.normals[b] + m.normals[c] + m.normals[d];
      // At a pole the whole row falls on one point, so one triangle of each cell has no area: this
      // one at the bottom, the next at the top. A tolerance is used because sin(pi) in floats is
      // not exactly zero.
      if (glm::length(m.vertices[b] - m.vertices[a]) > 1e-7f) AddTriangle(m, a, b, d, out);
      if (glm::length(m.vertices[d] - m.vertices[c]) > 1e-7f) AddTriangle(m, a, d, c, out);
    }
  }
  return m;
}
}  // namespace

Mesh PrimitiveMesh::Cube(const Vector3& size, const Vector3& center) {
  Mesh m;
  m.name = "Cube";
  const Vector3 h = size * 0.5f;
  AddFace(m, center + Vector3(0, 0, -h.z), {0, 0, -1}, {0, 1, 0}, h.x, h.y);
  AddFace(m, center + Vector3(0, 0, h.z), {0, 0, 1}, {0, 1, 0}, h.x, h.y);
  AddFace(m, center + Vector3(-h.x, 0, 0), {-1, 0, 0}, {0, 1, 0}, h.z, h.y);
  AddFace(m, center + Vector3(h.x, 0, 0), {1, 0, 0}, {0, 1, 0}, h.z, h.y);
  // The top and bottom faces take z as their up direction, since y is parallel to their normals.
  AddFace(m, center + Vector3(0, h.y, 0), {0, 1, 0}, {0, 0, 1}, h.x, h.z);
  AddFace(m, center + Vector3(0, -h.y, 0), {0, -1, 0}, {0, 0, -1}, h.x, h.z);
  m.Touch();
  return m;
}

Mesh PrimitiveMesh::Quad(float width, float height) {
  Mesh m;
  m.name = "Quad";
  // The quad faces -z, like the first face of the cube.
  AddFace(m, Vector3(0), {0, 0, -1}, {0, 1, 0}, width * 0.5f, height * 0.5f);
  m.Touch();
  return m;
}

Mesh PrimitiveMesh::Sphere(float radius, int segments, int rings, const Vector3& center) {
  Mesh m = Revolve(segments, rings, center, [&](float t) {
    const float theta = kPi * (1.0f - t);  // pi at the bottom, 0 at the top
    struct R { float radius, y, ny; };
    return R{radius * std::sin(theta), radius * std::cos(theta), std::cos(theta)};
  });
  m.name = "Sphere";
  m.Touch();
  return m;
}

Mesh PrimitiveMesh::Capsule(float radius, float height, int segments, int rings, const Vector3& center) {
  // The height includes both caps: radius 0.5 and height 2 put the cap centres at -0.5 and 0.5. A
  // height of no more than twice the radius leaves a plain sphere.
  const float half = std::max(0.0f, height * 0.5f - radius);
  rings = std::max(2, rings) & ~1;  // even, so the equator row exists and splits
  // The added ring doubles the equator: with 8 rings, rows 4 and 5 both get capT 0.5, one at -half
  // and one at +half, and the strip between them is the straight side.
  Mesh m = Revolve(segments, rings + 1, center, [&](float t) {
    // Rows 0..rings/2 are the lower cap, the rest the upper cap shifted up.
    const int total = rings + 1;
    // Rounds to recover the row from t, because truncating could land one row too low after the
    // float division.
    const int j = static_cast<int>(std::lround(t * total));
    const bool upper = j > rings / 2;
    const float capT = upper ? static_cast<float>(j - 1) / rings : static_cast<float>(j) / rings;
    const float theta = kPi * (1.0f - capT);
    struct R { float radius, y, ny; };
    return R{radius * std::sin(theta), radius * std::cos(theta) + (upper ? half : -half), std::cos(theta)};
  });
  m.name = "Capsule";
  m.Touch();
  return m;
}

Mesh PrimitiveMesh::Cylinder(float radius, float height, int segments, const Vector3& center) {
  Mesh m;
  m.name = "Cylinder";
  segments = std::max(3, segments);
  const float h = height * 0.5f;
  for (int i = 0; i <= segments; ++i) {
    const float phi = 2.0f * kPi * i / segments;
    const Vector3 dir(std::cos(phi), 0, std::sin(phi));
    // Bottom and top vertices alternate, which is why the side indices below advance by two per
    // segment: segment 1 uses 2, 3, 4 and 5.
    for (float y : {-h, h}) {
      m.vertices.push_back(center + dir * radius + Vector3(0, y, 0));
      m.uv.push_back({static_cast<float>(i) / segments, y > 0 ? 1.0f : 0.0f});
      m.normals.push_back(dir);
    }
  }
  for (int i = 0; i < segments; ++i) {
    const uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
    const Vector3 out = m.normals[a] + m.normals[c];
    AddTriangle(m, a, b, d, out);
    AddTriangle(m, a, d, c, out);
  }
  for (float sign : {-1.0f, 1.0f}) {
    const Vector3 n(0, sign, 0);
    // The caps use their own hub and rim vertices, because the side's rim vertices carry
    // horizontal normals.
    const uint32_t hub = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back(center + n * h);
    m.uv.push_back({0.5f, 0.5f});
    m.normals.push_back(n);
    for (int i = 0; i <= segments; ++i) {
      const float phi = 2.0f * kPi * i / segments;
      m.vertices.push_back(center + Vector3(std::cos(phi) * radius, sign * h, std::sin(phi) * radius));
      m.uv.push_back({0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)});
      m.normals.push_back(n);
    }
    // The rim has segments + 1 vertices, so hub + 2 + i stays in range for the last segment. The
    // same order serves both caps, as AddTriangle flips it where `n` requires.
    for (int i = 0; i < segments; ++i) AddTriangle(m, hub, hub + 1 + i, hub + 2 + i, n);
  }
  m.Touch();
  return m;
}

}  // namespace engine
