#include "digging/TrunkGrid.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "digging/BlockSimplification.h"
#include "digging/IClip.h"
#include "digging/VectorEx.h"

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;
using engine::Vector2;
using engine::Vector3;

void TrunkGrid::Initialize() {
  if (resolutionX < 0 || resolutionY < 0) {
    throw std::invalid_argument("trunk resolution must be 0 or more cells, got " +
                                std::to_string(resolutionX) + " x " + std::to_string(resolutionY));
  }
  width = blockSize * static_cast<float>(resolutionX);
  height = blockSize * static_cast<float>(resolutionY);
  const float scaled = blockSize * VectorEx::float2int64;
  blockSizeScaled = static_cast<int64_t>(scaled);

  faceMesh.Clear();
  faceMesh.vertices = {Vector3(0, 0, 0), Vector3(0, height, 0), Vector3(width, height, 0),
                       Vector3(width, 0, 0)};
  faceMesh.uv = {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)};
  faceMesh.normals.assign(4, Vector3(0, 0, -1));
  faceMesh.triangles = {0, 1, 3, 3, 1, 2};
  faceMesh.Touch();

  edgeMesh.Clear();
  edgeMesh.frequentUpdates = true;
  blocks.assign(static_cast<size_t>(resolutionX) * static_cast<size_t>(resolutionY),
                DestructibleBlock());
  changed_.clear();
  isChanged_.assign(blocks.size(), 0);
  for (int x = 0; x < resolutionX; ++x) {
    for (int y = 0; y < resolutionY; ++y) {
      Paths list{CellSquare(x, y)};
      UpdateBlockBounds(x, y);
      Block(x, y).UpdateSubEdgeMesh(std::move(list), depth);
    }
  }
  UpdateEdgeMesh();
}

void TrunkGrid::UpdateBlockBounds(int x, int y) const {
  const int64_t S = blockSizeScaled;
  // Outer borders are pushed a whole cell outward so that simplification
  // treats the trunk's own outline as visible, shared borders as hidden.
  BlockSimplification::currentLowerPoint =
      IntPoint(S * (x == 0 ? -1 : x), S * (y == 0 ? -1 : y));
  BlockSimplification::currentUpperPoint =
      IntPoint(S * (x + 1 == resolutionX ? resolutionX + 1 : x + 1),
               S * (y + 1 == resolutionY ? resolutionY + 1 : y + 1));
}

Path TrunkGrid::CellSquare(int x, int y) const {
  const int64_t S = blockSizeScaled;
  const int64_t X = x, Y = y;
  return Path{IntPoint(X * S, (Y + 1) * S), IntPoint(X * S, Y * S), IntPoint((X + 1) * S, Y * S),
              IntPoint((X + 1) * S, (Y + 1) * S)};
}

Vector2 TrunkGrid::CellCentre(int x, int y) const {
  return Vector2(position.x + (static_cast<float>(x) + 0.5f) * blockSize,
                 position.y + (static_cast<float>(y) + 0.5f) * blockSize);
}

bool TrunkGrid::FindCellRange(const ClipBounds& bounds, CellRange& range) const {
  const float s = blockSize;
  range.x0 = std::max(0, static_cast<int>((bounds.lowerPoint.x - position.x) / s));
  if (range.x0 > resolutionX - 1) return false;
  range.y0 = std::max(0, static_cast<int>((bounds.lowerPoint.y - position.y) / s));
  if (range.y0 > resolutionY - 1) return false;
  range.x1 = std::min(resolutionX - 1, static_cast<int>((bounds.upperPoint.x - position.x) / s));
  if (range.x1 < 0) return false;
  range.y1 = std::min(resolutionY - 1, static_cast<int>((bounds.upperPoint.y - position.y) / s));
  if (range.y1 < 0) return false;
  return true;
}

void TrunkGrid::BuildLocalRing(const IClip& clip, Path& ring) const {
  const IntPoint P2 = VectorEx::ToVector2i(Vector2(position.x, position.y));
  const Path& vertices = clip.GetVertices();
  ring.clear();
  ring.reserve(vertices.size());
  for (const IntPoint& v : vertices) ring.emplace_back(v.X - P2.X, v.Y - P2.Y);
}

Paths TrunkGrid::ClipCell(int x, int y, const Path& ring, ClipType clipType) const {
  Paths result;
  {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(Block(x, y).polygons, ClipperLib::ptSubject, true);
    clipper.AddPath(ring, ClipperLib::ptClip, true);
    clipper.Execute(clipType == ClipType::Sub ? ClipperLib::ctDifference : ClipperLib::ctUnion,
                    result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  }
  if (clipType == ClipType::Add) {
    // Added material must never leave its own cell.
    ClipperLib::Clipper clipper;
    clipper.AddPaths(result, ClipperLib::ptSubject, true);
    clipper.AddPath(CellSquare(x, y), ClipperLib::ptClip, true);
    clipper.Execute(ClipperLib::ctIntersection, result, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
  }
  return result;
}

void TrunkGrid::ExecuteClip(const IClip& clip, ClipType clipType) {
  CellRange range;
  if (!FindCellRange(clip.GetBounds(), range)) return;
  BuildLocalRing(clip, clipRing_);
  for (int x = range.x0; x <= range.x1; ++x) {
    for (int y = range.y0; y <= range.y1; ++y) {
      if (!clip.CheckBlockOverlapping(CellCentre(x, y), blockSize)) continue;
      Paths result = ClipCell(x, y, clipRing_, clipType);
      UpdateBlockBounds(x, y);
      Block(x, y).UpdateSubEdgeMesh(std::move(result), depth);
      MarkChanged(x + resolutionX * y);
    }
  }
  if (joinWholeEdgeMeshEachCut) {
    UpdateEdgeMesh();
  } else {
    UpdateChangedEdgeMesh();
  }
  if (painter) {
    painter->DrawBrushInTrunkSpace(clip.GetMesh(), Vector2(position.x, position.y),
                                   Vector2(width, height), clipType);
  }
  clipRing_.clear();
}

void TrunkGrid::MarkChanged(int index) {
  if (isChanged_[static_cast<size_t>(index)]) return;
  isChanged_[static_cast<size_t>(index)] = 1;
  changed_.push_back(index);
}

void TrunkGrid::WriteCell(int index, size_t vertexAt, size_t indexAt) {
  const DestructibleBlock& cell = blocks[static_cast<size_t>(index)];
  std::copy(cell.subVertices.begin(), cell.subVertices.end(), edgeMesh.vertices.begin() + vertexAt);
  std::copy(cell.subTexCoords.begin(), cell.subTexCoords.end(), edgeMesh.uv.begin() + vertexAt);
  std::copy(cell.subNormals.begin(), cell.subNormals.end(), edgeMesh.normals.begin() + vertexAt);
  const uint32_t offset = static_cast<uint32_t>(vertexAt);
  uint32_t* out = edgeMesh.triangles.data() + indexAt;
  for (size_t i = 0; i < cell.subTriangles.size(); ++i) out[i] = cell.subTriangles[i] + offset;
}

void TrunkGrid::UpdateEdgeMesh() {
  const size_t n = blocks.size();
  vertexStart_.resize(n + 1);
  indexStart_.resize(n + 1);
  size_t NV = 0, NT = 0;
  for (size_t i = 0; i < n; ++i) {
    vertexStart_[i] = NV;
    indexStart_[i] = NT;
    NV += blocks[i].subVertices.size();
    NT += blocks[i].subTriangles.size();
  }
  vertexStart_[n] = NV;
  indexStart_[n] = NT;

  edgeMesh.vertices.resize(NV);
  edgeMesh.uv.resize(NV);
  edgeMesh.normals.resize(NV);
  edgeMesh.triangles.resize(NT);
  for (size_t i = 0; i < n; ++i) WriteCell(static_cast<int>(i), vertexStart_[i], indexStart_[i]);
  edgeMesh.Touch();

  for (int index : changed_) isChanged_[static_cast<size_t>(index)] = 0;
  changed_.clear();
  lastChange_ = EdgeMeshChange{true, 0, 0};
}

void TrunkGrid::UpdateChangedEdgeMesh() {
  if (changed_.empty()) {
    lastChange_ = EdgeMeshChange{};
    return;
  }
  std::sort(changed_.begin(), changed_.end());
  const size_t n = blocks.size();
  const size_t first = static_cast<size_t>(changed_.front());
  lastChange_ = EdgeMeshChange{true, vertexStart_[first], indexStart_[first]};

  bool sameSizes = true;
  for (int index : changed_) {
    const size_t i = static_cast<size_t>(index);
    if (blocks[i].subVertices.size() != vertexStart_[i + 1] - vertexStart_[i] ||
        blocks[i].subTriangles.size() != indexStart_[i + 1] - indexStart_[i]) {
      sameSizes = false;
      break;
    }
  }

  if (sameSizes) {
    for (int index : changed_) {
      WriteCell(index, vertexStart_[static_cast<size_t>(index)], indexStart_[static_cast<size_t>(index)]);
    }
  } else {
    // Cells from the first to the last changed one are laid out again (the
    // unchanged ones among them from a copy); everything after the last one
    // only slides by the size difference, in place.
    const size_t last = static_cast<size_t>(changed_.back());
    const size_t v0 = vertexStart_[first], t0 = indexStart_[first];
    const size_t spanEndV = vertexStart_[last + 1], spanEndT = indexStart_[last + 1];
    const size_t oldNV = vertexStart_[n], oldNT = indexStart_[n];
    tailVertices_.assign(edgeMesh.vertices.begin() + v0, edgeMesh.vertices.begin() + spanEndV);
    tailUv_.assign(edgeMesh.uv.begin() + v0, edgeMesh.uv.begin() + spanEndV);
    tailNormals_.assign(edgeMesh.normals.begin() + v0, edgeMesh.normals.begin() + spanEndV);
    tailTriangles_.assign(edgeMesh.triangles.begin() + t0, edgeMesh.triangles.begin() + spanEndT);

    size_t NV = oldNV, NT = oldNT;
    for (int index : changed_) {
      const size_t i = static_cast<size_t>(index);
      NV = NV - (vertexStart_[i + 1] - vertexStart_[i]) + blocks[i].subVertices.size();
      NT = NT - (indexStart_[i + 1] - indexStart_[i]) + blocks[i].subTriangles.size();
    }
    auto slide = [](auto& array, size_t from, size_t oldEnd, size_t newEnd) {
      if (newEnd > oldEnd) {
        array.resize(newEnd);
        std::move_backward(array.begin() + from, array.begin() + oldEnd, array.end());
      } else if (newEnd < oldEnd) {
        std::move(array.begin() + from, array.begin() + oldEnd, array.begin() + (from - (oldEnd - newEnd)));
        array.resize(newEnd);
      }
    };
    slide(edgeMesh.vertices, spanEndV, oldNV, NV);
    slide(edgeMesh.uv, spanEndV, oldNV, NV);
    slide(edgeMesh.normals, spanEndV, oldNV, NV);
    slide(edgeMesh.triangles, spanEndT, oldNT, NT);
    const uint32_t tailShift = static_cast<uint32_t>(NV) - static_cast<uint32_t>(oldNV);  // wraps when shrinking
    if (tailShift != 0) {
      uint32_t* tri = edgeMesh.triangles.data();
      for (size_t i = spanEndT + NT - oldNT; i < NT; ++i) tri[i] += tailShift;
    }
    for (size_t c = last + 1; c < n; ++c) {
      vertexStart_[c] = vertexStart_[c] + NV - oldNV;
      indexStart_[c] = indexStart_[c] + NT - oldNT;
    }

    size_t vAt = v0, tAt = t0;
    size_t cell = first;
    auto copyUnchanged = [&](size_t end) {  // cells [cell, end) keep their content
      if (cell >= end) return;
      const size_t oldV = vertexStart_[cell], oldT = indexStart_[cell];
      const size_t countV = vertexStart_[end] - oldV;
      const size_t countT = indexStart_[end] - oldT;
      std::copy_n(tailVertices_.begin() + (oldV - v0), countV, edgeMesh.vertices.begin() + vAt);
      std::copy_n(tailUv_.begin() + (oldV - v0), countV, edgeMesh.uv.begin() + vAt);
      std::copy_n(tailNormals_.begin() + (oldV - v0), countV, edgeMesh.normals.begin() + vAt);
      const uint32_t shift = static_cast<uint32_t>(vAt) - static_cast<uint32_t>(oldV);
      const uint32_t* in = tailTriangles_.data() + (oldT - t0);
      uint32_t* out = edgeMesh.triangles.data() + tAt;
      for (size_t i = 0; i < countT; ++i) out[i] = in[i] + shift;
      for (size_t c = cell; c < end; ++c) {
        vertexStart_[c] = vertexStart_[c] - oldV + vAt;
        indexStart_[c] = indexStart_[c] - oldT + tAt;
      }
      vAt += countV;
      tAt += countT;
      cell = end;
    };
    for (int index : changed_) {
      const size_t i = static_cast<size_t>(index);
      copyUnchanged(i);
      WriteCell(index, vAt, tAt);
      vertexStart_[i] = vAt;
      indexStart_[i] = tAt;
      vAt += blocks[i].subVertices.size();
      tAt += blocks[i].subTriangles.size();
      cell = i + 1;
    }
    vertexStart_[n] = NV;
    indexStart_[n] = NT;
  }
  edgeMesh.Touch();
  for (int index : changed_) isChanged_[static_cast<size_t>(index)] = 0;
  changed_.clear();
}

double TrunkGrid::MaterialArea() const {
  double area = 0.0;
  for (const DestructibleBlock& cell : blocks) {
    for (const Path& ring : cell.polygons) area += ClipperLib::Area(ring);
  }
  const double scale = static_cast<double>(VectorEx::float2int64);
  return area / (scale * scale);
}
