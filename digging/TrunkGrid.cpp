/*
 * Keeps a trunk as a grid of cells, each with its own polygons and wall geometry, so a cut
 * recomputes just the cells it may touch. ExecuteClip picks the cell range, clips the cells with
 * ClipperLib, joins their new walls into edgeMesh and lastly hands the brush to the painter. In
 * edgeMesh a cell owns a slot: a run of vertices and three times as many indices, part of which
 * may be spare. Initialize fills the slot tables and has to run before a cut. lastChange_ tells
 * what the latest cut altered in edgeMesh.
 */
#include "digging/TrunkGrid.h"

#include <algorithm>
#include <stdexcept>
#include <string>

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
  // Truncated to a whole number; cell corners are exact multiples of it, so neighbours share them
  // without gaps.
  blockSizeScaled = static_cast<int64_t>(scaled);

  faceMesh.Clear();
  faceMesh.vertices = {Vector3(0, 0, 0), Vector3(0, height, 0), Vector3(width, height, 0),
                       Vector3(width, 0, 0)};
  // The uv square spans the face once, so a texture on it covers the whole trunk.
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
      // A cell starts as solid material filling its square.
      Paths list{CellSquare(x, y)};
      Block(x, y).UpdateSubEdgeMesh(std::move(list), depth);
    }
  }
  UpdateEdgeMesh();
}

// With S = 1000 and four columns, column 0 spans -1000 to 1000, column 1 spans 1000 to 2000 and
// column 3 spans 3000 to 5000.
CellBounds TrunkGrid::BlockBounds(int x, int y) const {
  const int64_t S = blockSizeScaled;
  // Outer borders are pushed a whole cell outward so that simplification
  // treats the trunk's own outline as visible, shared borders as hidden.
  return {IntPoint(S * (x == 0 ? -1 : x), S * (y == 0 ? -1 : y)),
          IntPoint(S * (x + 1 == resolutionX ? resolutionX + 1 : x + 1),
                   S * (y + 1 == resolutionY ? resolutionY + 1 : y + 1))};
}

// Runs counter-clockwise, which ClipperLib::Area counts as positive; MaterialArea depends on that.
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

// Both ends are inclusive and clamped to the grid. With blockSize 0.5 and position.x 2, bounds
// from 2.6 to 3.7 give columns 1 to 3. A grid without cells returns false.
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
  // Shifts the ring, in scaled integers, from the touch plane to the trunk's origin, from which
  // the cell polygons are measured.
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
    // Non-zero filling ignores ring direction, so a clockwise tool ring can cut counter-clockwise
    // cell rings.
    clipper.Execute(clipType == ClipType::Sub ? ClipperLib::ctDifference : ClipperLib::ctUnion,
                    result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  }
  if (clipType == ClipType::Add) {
    // Added material must never leave its own cell.
    ClipperLib::Clipper clipper;
    clipper.AddPaths(result, ClipperLib::ptSubject, true);
    clipper.AddPath(CellSquare(x, y), ClipperLib::ptClip, true);
    // AddPaths has copied result into the clipper, so result can serve as the output too.
    clipper.Execute(ClipperLib::ctIntersection, result, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
  }
  return result;
}

void TrunkGrid::ExecuteClip(const IClip& clip, ClipType clipType) {
  CellRange range;
  if (!FindCellRange(clip.GetBounds(), range)) {
    // The range lists keep their old contents here, so a reader has to check changed first.
    lastChange_.changed = lastChange_.whole = false;
    return;
  }
  BuildLocalRing(clip, clipRing_);
  for (int x = range.x0; x <= range.x1; ++x) {
    for (int y = range.y0; y <= range.y1; ++y) {
      // Spares the clipping work for cells that lie in the bounding range but away from the shape.
      if (!clip.CheckBlockOverlapping(CellCentre(x, y), blockSize)) continue;
      Paths result = ClipCell(x, y, clipRing_, clipType);
      Block(x, y).UpdateSubEdgeMesh(std::move(result), depth);
      // Has to be the cell's index in blocks, since the mesh update looks the cell up by it.
      MarkChanged(x + resolutionX * y);
    }
  }
  if (joinWholeEdgeMeshEachCut) {
    UpdateEdgeMesh();
  } else {
    UpdateChangedEdgeMesh();
  }
  if (painter) {
    // Runs once per cut, after the geometry, even when no cell passed the overlap test.
    painter->DrawBrushInTrunkSpace(clip.GetMesh(), Vector2(position.x, position.y),
                                   Vector2(width, height), clipType);
  }
  clipRing_.clear();
}

// The flag keeps the list free of duplicates, which would have a cell rewritten and recorded
// twice.
void TrunkGrid::MarkChanged(int index) {
  if (isChanged_[static_cast<size_t>(index)]) return;
  isChanged_[static_cast<size_t>(index)] = 1;
  changed_.push_back(index);
}

// The edge arrays must already be large enough for the slot. Cell triangles count from 0, so index
// 2 of a cell placed at vertex 40 becomes 42.
void TrunkGrid::WriteCell(int index, size_t vertexAt, size_t indexAt) {
  const DestructibleBlock& cell = blocks[static_cast<size_t>(index)];
  std::copy(cell.subVertices.begin(), cell.subVertices.end(), edgeMesh.vertices.begin() + vertexAt);
  std::copy(cell.subTexCoords.begin(), cell.subTexCoords.end(), edgeMesh.uv.begin() + vertexAt);
  std::copy(cell.subNormals.begin(), cell.subNormals.end(), edgeMesh.normals.begin() + vertexAt);
  const uint32_t offset = static_cast<uint32_t>(vertexAt);
  uint32_t* out = edgeMesh.triangles.data() + indexAt;
  for (size_t i = 0; i < cell.subTriangles.size(); ++i) out[i] = cell.subTriangles[i] + offset;
}

namespace {
// Room a moved or compacted cell gets beyond its current walls: digging in a
// cell mostly adds ring points, so it usually grows again.
constexpr float kSlotSpare = 0.5f;
constexpr size_t kSlotMinSpareVertices = 16;
}  // namespace

// At spare 0.5, 20 vertices get 16 more (36 in all) and 40 get 20 more (60); an empty cell still
// gets 16. Zero spare gives an exact fit.
size_t TrunkGrid::SlotVertices(size_t vertices, float spare) {
  if (spare <= 0.0f) return vertices;
  return vertices + std::max(kSlotMinSpareVertices, static_cast<size_t>(static_cast<float>(vertices) * spare));
}

// Stops at the end of the cell's own slot, so the next slot is not overwritten. A slot without
// room returns early, as its start vertex may lie past the last one in the mesh.
void TrunkGrid::FillDegenerate(size_t cell, size_t fromIndex, size_t toIndex) {
  const size_t end = std::min(toIndex, indexStart_[cell] + 3 * vertexRoom_[cell]);
  if (fromIndex >= end) return;
  // A triangle on one vertex covers no pixel.
  std::fill(edgeMesh.triangles.begin() + static_cast<std::ptrdiff_t>(fromIndex),
            edgeMesh.triangles.begin() + static_cast<std::ptrdiff_t>(end), static_cast<uint32_t>(vertexStart_[cell]));
}

// Lays the cells out again in block order, reading from the blocks and not from the old mesh.
// Without spare, cells of 8, 0 and 12 vertices start at vertices 0, 8, 8 and indices 0, 24, 24.
void TrunkGrid::Relayout(float spare) {
  const size_t n = blocks.size();
  vertexStart_.resize(n);
  indexStart_.resize(n);
  vertexRoom_.resize(n);
  indexUsed_.resize(n);
  size_t NV = 0, NT = 0;
  for (size_t i = 0; i < n; ++i) {
    vertexStart_[i] = NV;
    indexStart_[i] = NT;
    // A tight layout keeps each cell's exact index count (always 3 per vertex).
    vertexRoom_[i] = SlotVertices(blocks[i].subVertices.size(), spare);
    NV += vertexRoom_[i];
    NT += 3 * vertexRoom_[i];
  }
  // Cells that outgrow their slots are appended; room for them up front
  // keeps a cut from paying for a copy of the whole mesh.
  edgeMesh.vertices.reserve(NV + NV / 2);
  edgeMesh.uv.reserve(NV + NV / 2);
  edgeMesh.normals.reserve(NV + NV / 2);
  edgeMesh.triangles.reserve(NT + NT / 2);
  edgeMesh.vertices.resize(NV);
  edgeMesh.uv.resize(NV);
  edgeMesh.normals.resize(NV);
  edgeMesh.triangles.resize(NT);
  for (size_t i = 0; i < n; ++i) {
    WriteCell(static_cast<int>(i), vertexStart_[i], indexStart_[i]);
    FillDegenerate(i, indexStart_[i] + blocks[i].subTriangles.size());
    indexUsed_[i] = blocks[i].subTriangles.size();
  }
  abandonedVertices_ = 0;
  edgeMesh.Touch();
  // All cells have just been written, so no change is left pending for UpdateChangedEdgeMesh.
  for (int index : changed_) isChanged_[static_cast<size_t>(index)] = 0;
  changed_.clear();
  lastChange_.changed = lastChange_.whole = true;
  lastChange_.vertices.clear();
  lastChange_.indices.clear();
}

// Ranges are half-open; an empty one, such as 0 to 0 when no vertices change, is dropped.
void TrunkGrid::RecordChange(size_t vertexBegin, size_t vertexEnd, size_t indexBegin, size_t indexEnd) {
  using Range = engine::Mesh::Range;
  if (vertexBegin < vertexEnd) {
    lastChange_.vertices.push_back(Range{static_cast<uint32_t>(vertexBegin), static_cast<uint32_t>(vertexEnd)});
  }
  if (indexBegin < indexEnd) {
    lastChange_.indices.push_back(Range{static_cast<uint32_t>(indexBegin), static_cast<uint32_t>(indexEnd)});
  }
}

// Packs without spare, so a cell that gains vertices later has to move to a new slot.
void TrunkGrid::UpdateEdgeMesh() { Relayout(0.0f); }

void TrunkGrid::UpdateChangedEdgeMesh() {
  lastChange_.changed = lastChange_.whole = false;
  lastChange_.vertices.clear();
  lastChange_.indices.clear();
  if (changed_.empty()) return;
  for (int index : changed_) {
    const size_t i = static_cast<size_t>(index);
    const DestructibleBlock& cell = blocks[i];
    if (cell.subVertices.size() > vertexRoom_[i]) {
      // Outgrown: the old slot's triangles turn degenerate (its filler tail
      // already is), the cell moves to a new slot with spare room at the end.
      FillDegenerate(i, indexStart_[i], indexStart_[i] + indexUsed_[i]);
      RecordChange(0, 0, indexStart_[i], indexStart_[i] + indexUsed_[i]);
      // Counts the old slot's room, so this must come before the new start and room are stored
      // below.
      abandonedVertices_ += vertexRoom_[i];
      vertexStart_[i] = edgeMesh.vertices.size();
      indexStart_[i] = edgeMesh.triangles.size();
      vertexRoom_[i] = SlotVertices(cell.subVertices.size(), kSlotSpare);
      const size_t NV = vertexStart_[i] + vertexRoom_[i];
      edgeMesh.vertices.resize(NV);
      edgeMesh.uv.resize(NV);
      edgeMesh.normals.resize(NV);
      edgeMesh.triangles.resize(indexStart_[i] + 3 * vertexRoom_[i]);
      // The whole new slot is new to a renderer, its filler included.
      WriteCell(index, vertexStart_[i], indexStart_[i]);
      FillDegenerate(i, indexStart_[i] + cell.subTriangles.size());
      RecordChange(vertexStart_[i], NV, indexStart_[i], edgeMesh.triangles.size());
    } else {
      // In place: the walls, and the old triangles past the new ones turning
      // degenerate. Old vertices past the new ones stay, unused.
      WriteCell(index, vertexStart_[i], indexStart_[i]);
      const size_t written = indexStart_[i] + cell.subTriangles.size();
      const size_t used = indexStart_[i] + indexUsed_[i];
      // Going from 60 indices to 48 turns 12 into filler and records all 60; going from 60 to 72
      // needs no filler.
      FillDegenerate(i, written, std::max(written, used));
      RecordChange(vertexStart_[i], vertexStart_[i] + cell.subVertices.size(), indexStart_[i],
                   std::max(written, used));
    }
    // Kept for the next change, which has to blank old triangles past its own.
    indexUsed_[i] = cell.subTriangles.size();
  }
  for (int index : changed_) isChanged_[static_cast<size_t>(index)] = 0;
  changed_.clear();
  // Abandoned slots are only drawn as nothing; once they outweigh the rest,
  // pack everything again (rare: each move leaves room for growth).
  if (abandonedVertices_ > edgeMesh.vertices.size() - abandonedVertices_) {
    // With 1000 vertices in the mesh, 501 abandoned ones lead here. Relayout reports the whole
    // mesh as changed, so the ranges gathered above are dropped.
    Relayout(kSlotSpare);
    return;
  }
  // Neighbouring cells often sit in neighbouring slots: one range each run.
  auto& v = lastChange_.vertices;
  auto& t = lastChange_.indices;
  v.resize(engine::Mesh::NormalizeRanges(v.data(), v.size(), engine::Mesh::kToEnd, v.size()));
  t.resize(engine::Mesh::NormalizeRanges(t.data(), t.size(), engine::Mesh::kToEnd, t.size()));
  edgeMesh.TouchRanges(v.data(), v.size(), t.data(), t.size());
  lastChange_.changed = true;
}

// Ring areas are signed, so holes subtract from the outline around them. Scaled areas carry the
// scale squared: at a scale of 1000, a 2 by 3 rectangle measures 6,000,000 and divides back to 6.
double TrunkGrid::MaterialArea() const {
  double area = 0.0;
  for (const DestructibleBlock& cell : blocks) {
    for (const Path& ring : cell.polygons) area += ClipperLib::Area(ring);
  }
  const double scale = static_cast<double>(VectorEx::float2int64);
  return area / (scale * scale);
}
