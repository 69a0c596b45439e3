/*
 * Builds vertex normals and records partial changes so that a renderer can upload just those.
 * TouchRanges stores the changed ranges with the version they replaced in a ring of kChangeHistory
 * entries, and ChangedSince walks it from the newest back to the version the caller holds.
 * NormalizeRanges keeps the range lists within their fixed sizes.
 */
#include "engine/Mesh.h"

#include <algorithm>

namespace engine {

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3(0));
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // Left unnormalized: its length is twice the triangle's area, which gives the weighting.
    const Vector3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (auto& n : normals) {
    const float len = glm::length(n);
    // Vertices with no usable triangle get +z instead of a division by zero.
    n = len > 1e-12f ? n / len : Vector3(0, 0, 1);
  }
  Touch();
}

size_t Mesh::NormalizeRanges(Range* ranges, size_t count, size_t limit, size_t most) {
  const uint32_t cap = static_cast<uint32_t>(std::min<size_t>(limit, kToEnd));
  for (size_t i = 0; i < count; ++i) ranges[i].end = std::min(ranges[i].end, cap);
  std::sort(ranges, ranges + count, [](const Range& a, const Range& b) { return a.begin < b.begin; });
  size_t n = 0;
  for (size_t i = 0; i < count; ++i) {
    const Range r = ranges[i];
    if (r.begin >= r.end) continue;
    // Joining touching ranges too leaves a gap of at least 1 between neighbours, so the unsigned
    // subtractions below cannot wrap.
    if (n > 0 && r.begin <= ranges[n - 1].end) {
      ranges[n - 1].end = std::max(ranges[n - 1].end, r.end);
    } else {
      ranges[n++] = r;
    }
  }
  // At 0 the loop would go on to merge a single range with a neighbour that does not exist.
  most = std::max<size_t>(most, 1);
  while (n > most) {
    // With most = 2, [0,2) [5,6) [7,9) has gaps 3 and 1, so the last two become [5,9).
    size_t best = 1;
    for (size_t i = 2; i < n; ++i) {
      if (ranges[i].begin - ranges[i - 1].end < ranges[best].begin - ranges[best - 1].end) best = i;
    }
    ranges[best - 1].end = ranges[best].end;
    std::copy(ranges + best + 1, ranges + n, ranges + best);
    --n;
  }
  return n;
}

void Mesh::TouchRanges(const Range* vertexRanges, size_t vertexCount, const Range* indexRanges,
                       size_t indexCount) {
  const uint64_t previous = version_;
  version_ = NextVersion();
  if (!history_.kept) history_.kept = std::make_unique<History>();
  History& h = *history_.kept;
  // Once the ring is full this overwrites the oldest change.
  h.head = (h.head + 1) % kChangeHistory;
  Change& c = h.changes[static_cast<size_t>(h.head)];
  c.previous = previous;
  // Ends of kToEnd stay so: the arrays may still grow before the upload.
  RangeList list;
  for (size_t k = 0; k < vertexCount; ++k) list.Add(vertexRanges[k]);
  list.Normalize(kToEnd, kMaxRanges);
  std::copy(list.items.begin(), list.items.begin() + static_cast<std::ptrdiff_t>(list.size), c.vertices.begin());
  c.vertexCount = static_cast<uint8_t>(list.size);
  list.size = 0;
  for (size_t k = 0; k < indexCount; ++k) list.Add(indexRanges[k]);
  list.Normalize(kToEnd, kMaxRanges);
  std::copy(list.items.begin(), list.items.begin() + static_cast<std::ptrdiff_t>(list.size), c.indices.begin());
  c.indexCount = static_cast<uint8_t>(list.size);
  if (h.count < kChangeHistory) ++h.count;
}

bool Mesh::ChangedSince(uint64_t version, RangeList& vertexRanges, RangeList& indexRanges) const {
  if (version == version_) return true;
  if (!history_.kept) return false;
  const History& h = *history_.kept;
  for (int i = 0, at = h.head; i < h.count; ++i, at = (at + kChangeHistory - 1) % kChangeHistory) {
    const Change& c = h.changes[static_cast<size_t>(at)];
    for (size_t k = 0; k < c.vertexCount; ++k) vertexRanges.Add(c.vertices[k]);
    for (size_t k = 0; k < c.indexCount; ++k) indexRanges.Add(c.indices[k]);
    // The entries link up: after versions 5, 8 and 9, a caller at 5 collects the change to 9, then
    // the one to 8, whose previous is 5.
    if (c.previous == version) return true;
  }
  // The lists may already hold ranges here, but they do not cover everything that changed.
  return false;
}

}  // namespace engine
