// An often-changed mesh (a dug wall) uploads only the part it was touched
// from, into the buffers it already has, and draws as a fresh upload would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "GpuTest.h"
#include "engine/Material.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/Renderer.h"

namespace engine::test {
namespace {

// A row of `quads` unit quads facing the camera, in clip space across x.
Mesh Strip(int quads) {
  Mesh m;
  m.frequentUpdates = true;
  for (int i = 0; i < quads; ++i) {
    const float x0 = -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(quads), x1 = x0 + 1.8f / static_cast<float>(quads);
    const auto base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {{x0, -0.5f, 0}, {x0, 0.5f, 0}, {x1, 0.5f, 0}, {x1, -0.5f, 0}});
    m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  m.uv.assign(m.vertices.size(), Vector2(0));
  m.normals.assign(m.vertices.size(), Vector3(0, 0, -1));
  m.Touch();
  return m;
}

// Quad q moved up or down (what a cut does to a cell's walls).
void MoveQuad(Mesh& m, int q, float dy) {
  for (int v = 0; v < 4; ++v) m.vertices[static_cast<size_t>(q * 4 + v)].y += dy;
}

class GpuMeshTest : public GpuTest {
 protected:
  Image DrawWith(const Mesh& mesh, GpuMesh& gpu) {
    RenderTexture::ClearActive(Color::Black());
    gpu.Sync(mesh);
    renderer.ClearCamera();
    material.color = Color(1, 1, 0, 1);
    renderer.BindPass(material, 0, Matrix4(1.0f));
    gpu.Draw();
    return RenderTexture::ReadActivePixels(0, 0, kWidth, kHeight, TextureFormat::RGBA8);
  }
  // The same mesh through a GpuMesh that never saw it before.
  Image Fresh(const Mesh& mesh) {
    GpuMesh gpu;
    return DrawWith(mesh, gpu);
  }

  Renderer renderer;
  Material material{"unlit"};
};

TEST_F(GpuMeshTest, ATouchedRangeUploadsFromItsStartIntoTheKeptBuffers) {
  Mesh mesh = Strip(8);
  GpuMesh gpu;
  DrawWith(mesh, gpu);
  const uint64_t allocations = gpu.allocationCount();

  struct Step {
    const char* what;
    int firstQuad;          // the quads from here on are moved...
    bool wholeTouch;        // ...and the mesh is touched whole instead of from there
    size_t expectFirstVertex;
  };
  const Step steps[] = {
      {"the last quad", 7, false, 28},
      {"from the middle", 4, false, 16},
      {"the whole mesh", 2, true, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    for (int q = s.firstQuad; q < 8; ++q) MoveQuad(mesh, q, 0.1f);
    if (s.wholeTouch) mesh.Touch();
    else mesh.TouchFrom(static_cast<size_t>(s.firstQuad) * 4, static_cast<size_t>(s.firstQuad) * 6);
    const Image partial = DrawWith(mesh, gpu);
    EXPECT_EQ(gpu.lastUpload().firstVertex, s.expectFirstVertex);
    EXPECT_EQ(gpu.lastUpload().vertexCount, 32 - s.expectFirstVertex);
    EXPECT_EQ(gpu.lastUpload().firstIndex, s.expectFirstVertex / 4 * 6);
    EXPECT_FALSE(gpu.lastUpload().reallocated);
    EXPECT_EQ(partial.pixels(), Fresh(mesh).pixels());
  }
  EXPECT_EQ(gpu.allocationCount(), allocations) << "no buffer made anew for a change that fits";
}

TEST_F(GpuMeshTest, TwoTouchesBetweenDrawsUploadBothRanges) {
  Mesh mesh = Strip(8);
  GpuMesh gpu;
  DrawWith(mesh, gpu);
  MoveQuad(mesh, 6, 0.2f);
  mesh.TouchFrom(24, 36);
  MoveQuad(mesh, 3, -0.2f);
  mesh.TouchFrom(12, 18);
  const Image partial = DrawWith(mesh, gpu);
  EXPECT_EQ(gpu.lastUpload().firstVertex, 12u);
  EXPECT_EQ(gpu.lastUpload().vertexCount, 20u) << "the overlap of the two goes up once";
  EXPECT_EQ(partial.pixels(), Fresh(mesh).pixels());
}

// Named ranges go up alone: only the touched quads' vertices and indices,
// one buffer write per run of neighbours; more runs than a change keeps are
// merged across their smallest gaps and still draw as a fresh upload.
TEST_F(GpuMeshTest, OnlyTheTouchedRangesGoUp) {
  struct Case {
    const char* what;
    std::vector<int> quads;  // moved and touched, one range each
    size_t expectVertices;   // uploaded in all
    int expectWrites;
  };
  std::vector<int> everyOther;
  for (int q = 0; q < 40; q += 2) everyOther.push_back(q);
  const Case cases[] = {
      {"one quad", {5}, 4, 2},
      {"two apart", {1, 6}, 8, 4},
      {"neighbours join", {3, 4}, 8, 2},
      // 20 runs, 16 kept: four gaps of one quad each are uploaded too.
      {"more runs than kept", everyOther, 96, 2 * static_cast<int>(Mesh::kMaxRanges)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mesh mesh = Strip(40);
    GpuMesh gpu;
    DrawWith(mesh, gpu);
    std::vector<Mesh::Range> vertexRanges, indexRanges;
    for (int q : c.quads) {
      MoveQuad(mesh, q, 0.1f);
      const auto v = static_cast<uint32_t>(q * 4), i = static_cast<uint32_t>(q * 6);
      vertexRanges.push_back({v, v + 4});
      indexRanges.push_back({i, i + 6});
    }
    mesh.TouchRanges(vertexRanges.data(), vertexRanges.size(), indexRanges.data(), indexRanges.size());
    const Image partial = DrawWith(mesh, gpu);
    EXPECT_EQ(gpu.lastUpload().vertexCount, c.expectVertices);
    EXPECT_EQ(gpu.lastUpload().indexCount, c.expectVertices / 4 * 6);
    EXPECT_EQ(gpu.lastUpload().firstVertex, static_cast<size_t>(c.quads.front()) * 4);
    EXPECT_EQ(gpu.lastUpload().ranges, c.expectWrites);
    EXPECT_FALSE(gpu.lastUpload().reallocated);
    EXPECT_EQ(partial.pixels(), Fresh(mesh).pixels());
  }
}

// Outgrown buffers are made anew around what they held: only the new and
// the named parts go up, whether or not the new part was named.
TEST_F(GpuMeshTest, GrowingPastTheBufferMakesItAnewWithRoomToSpare) {
  struct Case {
    const char* what;
    bool nameTheNewQuads;  // TouchFrom the first new quad, or name only quad 1
    size_t expectVertices;
  };
  const Case cases[] = {
      {"new quads named", true, 240},
      {"only an old quad named", false, 244},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mesh mesh = Strip(4);
    GpuMesh gpu;
    DrawWith(mesh, gpu);
    const uint64_t allocations = gpu.allocationCount();
    // 60 more quads after the first 4, which stay as they are.
    const Mesh bigger = Strip(64);
    mesh.vertices.insert(mesh.vertices.end(), bigger.vertices.begin() + 16, bigger.vertices.end());
    mesh.uv.insert(mesh.uv.end(), bigger.uv.begin() + 16, bigger.uv.end());
    mesh.normals.insert(mesh.normals.end(), bigger.normals.begin() + 16, bigger.normals.end());
    mesh.triangles.insert(mesh.triangles.end(), bigger.triangles.begin() + 24, bigger.triangles.end());
    if (c.nameTheNewQuads) {
      mesh.TouchFrom(16, 24);
    } else {
      MoveQuad(mesh, 1, 0.1f);
      const Mesh::Range v{4, 8}, i{6, 12};
      mesh.TouchRanges(&v, 1, &i, 1);
    }
    const Image grown = DrawWith(mesh, gpu);
    EXPECT_TRUE(gpu.lastUpload().reallocated);
    EXPECT_FALSE(gpu.lastUpload().whole);
    EXPECT_EQ(gpu.lastUpload().vertexCount, c.expectVertices);
    EXPECT_EQ(gpu.allocationCount(), allocations + 1);
    EXPECT_EQ(grown.pixels(), Fresh(mesh).pixels());
    std::vector<float> vertices, freshVertices;
    std::vector<uint32_t> indices, freshIndices;
    GpuMesh fresh;
    fresh.Sync(mesh);
    ASSERT_TRUE(gpu.ReadBack(vertices, indices));
    ASSERT_TRUE(fresh.ReadBack(freshVertices, freshIndices));
    EXPECT_EQ(vertices, freshVertices) << "the old part survives the new buffer";
    EXPECT_EQ(indices, freshIndices);
    // One more quad's worth of change now fits the new room.
    MoveQuad(mesh, 63, 0.1f);
    mesh.TouchFrom(63 * 4, 63 * 6);
    DrawWith(mesh, gpu);
    EXPECT_FALSE(gpu.lastUpload().reallocated);
    EXPECT_EQ(gpu.lastUpload().firstVertex, 63u * 4);
  }
}

TEST_F(GpuMeshTest, AnIndexPastTheVerticesFallsBackToAWholeCheckedUpload) {
  Mesh mesh = Strip(4);
  GpuMesh gpu;
  DrawWith(mesh, gpu);
  mesh.triangles[20] = 1000;  // would read outside the vertex buffer
  mesh.TouchFrom(12, 18);
  DrawWith(mesh, gpu);
  EXPECT_EQ(gpu.lastUpload().firstVertex, 0u);
  EXPECT_EQ(gpu.indexCount(), 21) << "the broken triangle is left out";
}

}  // namespace
}  // namespace engine::test
