#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "digging/BlockSimplification.h"
#include "digging/ClipBounds.h"
#include "digging/ClipType.h"
#include "digging/DestructibleBlock.h"
#include "digging/IDestructible.h"
#include "digging/ITrunkPainter.h"
#include "engine/Math.h"
#include "engine/Mesh.h"

class IClip;

// The geometry of a trunk without any scene object: the grid of cells, their
// polygons and walls, the joined wall mesh and the cut itself. The trunk
// component, the dig command-line tool and the tests all drive this.
class TrunkGrid : public IDestructible {
 public:
  // Configuration (scene data on the component).
  engine::Vector3 position{0.0f, 0.0f, 0.0f};  // world position of the face's lower-left corner
  float blockSize = 1.0f;
  int resolutionX = 10;
  int resolutionY = 10;
  float depth = 1.0f;

  // Computed by Initialize().
  int64_t blockSizeScaled = 0;
  float width = 0.0f;
  float height = 0.0f;
  engine::Mesh faceMesh;
  engine::Mesh edgeMesh;
  // Cell (x, y) at x + resolutionX * y.
  std::vector<DestructibleBlock> blocks;

  // Optional: stamps each cut's brush into the face mask.
  ITrunkPainter* painter = nullptr;
  // Re-join every cell's walls after each cut instead of patching only the
  // changed cells; the result is the same, the cost grows with the trunk.
  bool joinWholeEdgeMeshEachCut = false;

  struct CellRange {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  };
  // Which parts of the joined wall mesh the last join rewrote, for renderers
  // that upload partially: the vertex and index ranges of the rewritten
  // slots (sorted, touching ones joined); nothing outside them changed. A
  // whole join (`whole`) lists none.
  struct EdgeMeshChange {
    bool changed = false;
    bool whole = false;
    std::vector<engine::Mesh::Range> vertices;
    std::vector<engine::Mesh::Range> indices;
  };
  // Derived sizes, face quad, full cells and the joined walls. Throws
  // std::invalid_argument for a negative resolution.
  void Initialize();
  // The bounds BlockSimplification works against for cell (x, y).
  CellBounds BlockBounds(int x, int y) const;
  void ExecuteClip(const IClip& clip, ClipType clipType) override;
  // Joins every cell's walls into edgeMesh from scratch, tightly packed.
  void UpdateEdgeMesh();
  // Brings edgeMesh up to date after cells changed, rewriting only those
  // cells. Each cell owns a slot with spare room in the joined arrays; unused
  // index room holds degenerate triangles (one vertex three times), and a
  // cell that outgrows its slot moves to a bigger one at the end. The drawn
  // triangles are those of UpdateEdgeMesh(), in another order, so the cost
  // of a cut does not grow with the size of the rest of the trunk.
  void UpdateChangedEdgeMesh();

  // The steps of ExecuteClip, reusable by tools and benchmarks.
  // False when the bounds select no cell (the cut then does nothing at all).
  bool FindCellRange(const ClipBounds& bounds, CellRange& range) const;
  // The shape's ring moved into the trunk-local integer frame.
  void BuildLocalRing(const IClip& clip, ClipperLib::Path& ring) const;
  engine::Vector2 CellCentre(int x, int y) const;
  ClipperLib::Path CellSquare(int x, int y) const;
  // The cell's polygons after the cut (the cell is not changed).
  ClipperLib::Paths ClipCell(int x, int y, const ClipperLib::Path& ring, ClipType clipType) const;

  DestructibleBlock& Block(int x, int y) { return blocks[static_cast<size_t>(x + resolutionX * y)]; }
  const DestructibleBlock& Block(int x, int y) const {
    return blocks[static_cast<size_t>(x + resolutionX * y)];
  }
  // Material left, world units squared (holes count negative).
  double MaterialArea() const;
  const EdgeMeshChange& lastEdgeMeshChange() const { return lastChange_; }

 private:
  void MarkChanged(int index);
  void WriteCell(int index, size_t vertexAt, size_t indexAt);

  // Joined layout with `spare` extra room per cell (0: tight).
  void Relayout(float spare);
  // Degenerate triangles over the cell's index slot from `fromIndex` up to
  // `toIndex` or the slot's end, whichever comes first.
  void FillDegenerate(size_t cell, size_t fromIndex, size_t toIndex = SIZE_MAX);
  void RecordChange(size_t vertexBegin, size_t vertexEnd, size_t indexBegin, size_t indexEnd);
  static size_t SlotVertices(size_t vertices, float spare);

  ClipperLib::Path clipRing_;
  // Slot of each cell in edgeMesh: start and room, in vertices and indices
  // (index room is always three per vertex of room).
  std::vector<size_t> vertexStart_;
  std::vector<size_t> indexStart_;
  std::vector<size_t> vertexRoom_;
  // Indices of the slot that are not degenerate filler.
  std::vector<size_t> indexUsed_;
  std::vector<int> changed_;
  std::vector<char> isChanged_;
  EdgeMeshChange lastChange_;
  // Room left behind by cells that moved to a bigger slot.
  size_t abandonedVertices_ = 0;
};
