// A dug wall's GPU buffers after many partial uploads hold exactly what a
// whole upload of the final mesh holds: the ranges a cut names cover every
// byte it changed, also when several cuts land between two syncs.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "../render/GpuTest.h"
#include "DiggingTestUtil.h"
#include "engine/render/GpuMesh.h"

namespace {
using engine::Vector2;

struct Sequence {
  const char* what;
  uint32_t seed;
  int cuts;
  int syncEvery;  // cuts between two syncs
  float addShare;  // share of cuts that add material back
  bool partial;    // whether some syncs can upload partially
  friend void PrintTo(const Sequence& s, std::ostream* os) { *os << s.what; }
};

class WallMeshUpload : public engine::test::GpuTestOn<::testing::TestWithParam<Sequence>> {};

// The synced buffers of `gpu` against those of a GpuMesh that uploads
// `mesh` whole; the vertex buffer compared as far as the mesh reaches.
void ExpectSameBuffers(const engine::GpuMesh& gpu, const engine::Mesh& mesh) {
  engine::GpuMesh whole;
  ASSERT_TRUE(whole.Sync(mesh));
  std::vector<float> vertices, wholeVertices;
  std::vector<uint32_t> indices, wholeIndices;
  ASSERT_TRUE(gpu.ReadBack(vertices, indices));
  ASSERT_TRUE(whole.ReadBack(wholeVertices, wholeIndices));
  ASSERT_EQ(vertices.size(), wholeVertices.size());
  ASSERT_EQ(indices, wholeIndices);
  for (size_t i = 0; i < vertices.size(); ++i) {
    ASSERT_EQ(vertices[i], wholeVertices[i]) << "vertex " << i / 8 << " component " << i % 8;
  }
}

TEST_P(WallMeshUpload, PartialUploadsEndAsAWholeUploadWould) {
  const Sequence& s = GetParam();
  TrunkGrid grid = MakeGrid(0.5f, 8, 8, 2.0f);
  DigToolShape tool;
  engine::GpuMesh gpu;
  ASSERT_TRUE(gpu.Sync(grid.edgeMesh));
  std::mt19937 rng(s.seed);
  std::uniform_real_distribution<float> at(-0.5f, grid.width + 0.5f), step(-0.9f, 0.9f), size(0.3f, 1.4f),
      unit(0.0f, 1.0f);
  int partial = 0;
  for (int i = 1; i <= s.cuts; ++i) {
    tool.diameter = size(rng);
    const Vector2 from(at(rng), at(rng));
    const ClipType type = unit(rng) < s.addShare ? ClipType::Add : ClipType::Sub;
    if (!CutCapsule(grid, tool, from, from + Vector2(step(rng), step(rng)), type)) CutCircle(grid, tool, from, type);
    if (i % s.syncEvery != 0) continue;
    ASSERT_TRUE(gpu.Sync(grid.edgeMesh));
    if (gpu.lastUpload().vertexCount < grid.edgeMesh.vertices.size()) ++partial;
    SCOPED_TRACE("after cut " + std::to_string(i));
    ExpectSameBuffers(gpu, grid.edgeMesh);
  }
  if (s.partial) EXPECT_GT(partial, 0) << "the sequence never took the partial path";
  else EXPECT_EQ(partial, 0) << "more changes than the mesh keeps must go up whole";
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, WallMeshUpload,
    ::testing::Values(Sequence{"sync every cut", 1, 120, 1, 0.0f, true},
                      Sequence{"sync every cut, adds", 2, 120, 1, 0.3f, true},
                      Sequence{"three cuts a sync", 3, 150, 3, 0.2f, true},
                      // As many changes as a mesh keeps, then more: a whole upload.
                      Sequence{"eight cuts a sync", 5, 240, 8, 0.2f, true},
                      Sequence{"twelve cuts a sync", 4, 240, 12, 0.2f, false}),
    [](const ::testing::TestParamInfo<Sequence>& info) {
      std::string name = info.param.what;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

}  // namespace
