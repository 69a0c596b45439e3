// The digging scene components in a running world: the sandbox scene dug by
// touch, the trunk's display objects and trigger, the registry across
// destroyed trunks, and the leader's tool against the game state.
#include <gtest/gtest.h>

#include <stdexcept>

#include "DigSceneFixture.h"
#include "digging/AwakeCircleClipper.h"
#include "digging/DestructibleTerrainManager.h"
#include "digging/MovingCircleClipper.h"
#include "digging/RuntimeCircleClipper.h"
#include "engine/Physics.h"
#include "engine/render/MeshRenderer.h"

using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

namespace dig_test {
namespace {

// LoadSceneList has to run first, since the list is what the scene index refers to. The size check
// is fatal because the next line indexes the list; with index 2 it needs at least three scenes.
TEST_F(DigSceneTest, SandboxSceneValidates) {
  world_->LoadSceneList();
  ASSERT_GT(world_->sceneList().size(), static_cast<size_t>(kSandboxScene));
  EXPECT_EQ(world_->sceneList()[kSandboxScene], "scenes/dig_sandbox.json");
  EXPECT_TRUE(world_->ValidateScene(kSandboxScene).empty());
}

TEST_F(DigSceneTest, SandboxTrunksAreBuiltWithFaceWallsAndTrigger) {
  OpenSandbox();
  Frame();
  struct Expect {
    const char* name;
    int resX, resY;
    float width, height;
    DestructibleTrunk::FoodType type;
  };
  // Width and height follow from the cell counts and the cell size: 8 cells over 4.0 are 0.5 each,
  // 8 over 2.4 are 0.3, and 36 over 7.2 are 0.2. Changing a trunk in the scene file means changing
  // its row here.
  for (const Expect& e : {Expect{"BigGoodTrunk", 8, 8, 4.0f, 4.0f, DestructibleTrunk::FoodType::good},
                          Expect{"SmallBadTrunk", 8, 10, 2.4f, 3.0f, DestructibleTrunk::FoodType::bad},
                          Expect{"WideFineTrunk", 36, 12, 7.2f, 2.4f, DestructibleTrunk::FoodType::good}}) {
    SCOPED_TRACE(e.name);
    DestructibleTrunk& trunk = SandboxTrunk(e.name);
    EXPECT_FLOAT_EQ(trunk.width, e.width);
    EXPECT_FLOAT_EQ(trunk.height, e.height);
    EXPECT_EQ(trunk.type, e.type);
    EXPECT_EQ(trunk.blocks().size(), static_cast<size_t>(e.resX * e.resY));
    // Nothing has been dug yet, so the material still fills the whole face.
    EXPECT_NEAR(trunk.MaterialArea(), e.width * e.height, 1e-6);

    engine::GameObject* face = world_->FindByPath(std::string("Trunks/") + e.name + "/FaceVisual");
    engine::GameObject* edge = world_->FindByPath(std::string("Trunks/") + e.name + "/EdgeVisual");
    ASSERT_TRUE(face && edge);
    auto* faceRenderer = face->GetComponent<engine::MeshRenderer>();
    auto* edgeRenderer = edge->GetComponent<engine::MeshRenderer>();
    ASSERT_TRUE(faceRenderer && edgeRenderer);
    // Compared by pointer: the display objects must show the trunk's own mesh objects, since a
    // separate copy would not follow later cuts.
    EXPECT_EQ(faceRenderer->mesh.get(), trunk.faceMesh.get());
    EXPECT_EQ(edgeRenderer->mesh.get(), trunk.edgeMesh.get());
    EXPECT_FALSE(faceRenderer->castShadows);
    EXPECT_EQ(faceRenderer->sharedMaterial->shader, "face");
    EXPECT_EQ(edgeRenderer->sharedMaterial->shader, "wall");
    // The face samples this trunk's own mask.
    ASSERT_TRUE(trunk.renderer);
    EXPECT_EQ(faceRenderer->sharedMaterial->GetTexture("_MaskTex"), trunk.renderer->GetRenderTexture().colorTexture());

    auto* box = trunk.gameObject().GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr) << "the trigger box is added on the first frame";
    EXPECT_TRUE(box->isTrigger);
    // Over the face, whatever the cell size, and one unit back.
    EXPECT_EQ(box->size, Vector3(trunk.width, trunk.height, 1.0f));
    // The box is centred while the trunk's origin is the lower left corner of its face, hence the
    // half sizes. For the 4 x 4 trunk the centre is (2, 2, 0.5), which spans z from 0 to 1.
    EXPECT_EQ(box->center, Vector3(trunk.width * 0.5f, trunk.height * 0.5f, 0.5f));
  }
  // Each trunk has a mask of its own.
  EXPECT_NE(SandboxTrunk("BigGoodTrunk").renderer->renderTexture(), SandboxTrunk("SmallBadTrunk").renderer->renderTexture());
}

TEST_F(DigSceneTest, DraggingAFingerDigsOnlyTheTrunkUnderIt) {
  OpenSandbox();
  Frame();
  DestructibleTrunk& big = SandboxTrunk("BigGoodTrunk");
  const double bigBefore = big.MaterialArea();
  const double smallBefore = SandboxTrunk("SmallBadTrunk").MaterialArea();
  const double wideBefore = SandboxTrunk("WideFineTrunk").MaterialArea();
  // The baselines are taken after the first frame and before any touch, so the differences below
  // come from the drag alone.
  const size_t wallsBefore = big.edgeMesh->vertices.size();

  // Down in the big trunk's lower left, drag up and right across it, lift.
  const int steps = 12;
  // Each step covers about 0.27 units (2.6 / 12 across, 2 / 12 up), well over the minimum move, so
  // no step is swallowed. One Frame per step lets the tool see every position.
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / steps;
    const Vector3 world(-0.2f + 2.6f * t, 1.5f + 2.0f * t, 0.0f);
    engine::Input::SetTouch(0, i == 0 ? TouchPhase::Began : TouchPhase::Moved, ScreenOf(world));
    Frame();
  }
  engine::Input::SetTouch(0, TouchPhase::Ended, ScreenOf(Vector3(2.4f, 3.5f, 0.0f)));
  Frame();

  // A 0.8 wide tunnel of about 3.3 units, well inside the trunk.
  EXPECT_LT(big.MaterialArea(), bigBefore - 2.0);
  // The expected loss is about 0.8 * 3.28 for the tunnel plus 0.5 for its round ends, roughly 3.1.
  // The limits of 2.0 and 4.5 leave room for the polygonal outline while still catching a missing
  // or doubled tunnel.
  EXPECT_GT(big.MaterialArea(), bigBefore - 4.5);
  EXPECT_GT(big.edgeMesh->vertices.size(), wallsBefore) << "the tunnel's outline joins the walls";
  EXPECT_DOUBLE_EQ(SandboxTrunk("SmallBadTrunk").MaterialArea(), smallBefore);
  EXPECT_DOUBLE_EQ(SandboxTrunk("WideFineTrunk").MaterialArea(), wideBefore);
}

TEST_F(DigSceneTest, StationaryOrShortMovesDoNotCut) {
  OpenSandbox();
  Frame();
  DestructibleTrunk& big = SandboxTrunk("BigGoodTrunk");
  engine::Input::SetTouch(0, TouchPhase::Began, ScreenOf(Vector3(0.8f, 2.5f, 0.0f)));
  Frame();
  const double afterTap = big.MaterialArea();
  // A circle 0.8 across covers about 0.5, and a polygon inscribed in it a little less, so 0.4 is
  // the loss to expect at least.
  EXPECT_LT(afterTap, big.width * big.height - 0.4) << "a tap digs a circle";
  Frame();  // the touch is stationary now
  engine::Input::SetTouch(0, TouchPhase::Moved, ScreenOf(Vector3(0.85f, 2.5f, 0.0f)));
  Frame();
  EXPECT_DOUBLE_EQ(big.MaterialArea(), afterTap) << "0.05 is under touchMoveDistance";
}

// Both trunks share one place, so a single cut would reach both if the destroyed one were still
// registered. The count is compared as a difference, which keeps the test independent of other
// live subjects. The reference to the destroyed trunk must not be used after the Frame that
// carries out the removal.
TEST_F(DigSceneTest, DestroyedTrunkIsNoLongerCut) {
  DestructibleTrunk& kept = AddTrunk("Kept", Vector3(0.0f), 1.0f, 4, 4);
  DestructibleTrunk& gone = AddTrunk("Gone", Vector3(0.0f), 1.0f, 4, 4);
  const size_t liveBefore = DestructibleTerrainManager::Instance().LiveSubjectCount();
  world_->Destroy(&gone.gameObject());
  Frame();
  EXPECT_EQ(DestructibleTerrainManager::Instance().LiveSubjectCount(), liveBefore - 1);

  DigToolShape tool;
  tool.ApplyTouch(TouchPhase::Began, Vector2(2.0f, 2.0f),
                  [](const IClip& c) { DestructibleTerrainManager::Instance().Clip(c, ClipType::Sub); });
  // The circle at (2, 2) lies wholly inside the 4 x 4 face and removes about 1.06, so 0.5 shows
  // that the surviving trunk was still reached.
  EXPECT_LT(kept.MaterialArea(), 16.0 - 0.5);
}

// Built by hand because AddTrunk would supply the painter. No Frame is run: the trunk reports the
// problem while it is being added.
TEST_F(DigSceneTest, TrunkWithoutFacePainterReportsWhatToAdd) {
  engine::GameObject* go = world_->CreateObject("Bare");
  go->AddComponent<DestructibleTrunk>();
  EXPECT_TRUE(LogHas("Bare")) << "the error names the object";
  EXPECT_TRUE(LogHas("add a DestructibleTrunkFaceRenderer") || LogHas("needs a DestructibleTrunkFaceRenderer"));
}

TEST_F(DigSceneTest, TrunkWithNoCellSizeIsRejected) {
  engine::GameObject* go = world_->CreateObject("Flat");
  go->AddComponent<DestructibleTrunkFaceRenderer>();
  auto trunk = std::make_unique<DestructibleTrunk>();
  // Set before the trunk is handed over, since it checks its settings while being added. The
  // painter is already present, so the cell size is the one thing wrong.
  trunk->blockSize = 0.0f;
  go->AddComponentOwned(std::move(trunk));
  EXPECT_TRUE(LogHas("blockSize"));
}

// The leader's tool cuts only while its switch is on and it is inside a trunk.
TEST_F(DigSceneTest, MovingClipperCutsWhileSwitchedOn) {
  // Unset leaves digWhile untouched, which must behave like a switch that is off, not like one
  // that is on.
  enum class Switch { Unset, Off, On };
  struct Row {
    const char* what;
    Switch digging;
    bool withPlatform;
    bool cuts;
  };
  // The first three rows each lack one condition for digging, and the last meets them all.
  const Row rows[] = {
      {"no leader set the switch", Switch::Unset, true, false},
      {"switched off", Switch::Off, true, false},
      {"not in a trunk", Switch::On, false, false},
      {"switched on in a trunk", Switch::On, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh world per row, so trunks and tools from the previous row cannot add to the dug area.
    world_ = std::make_unique<engine::World>(CROWDIG_ASSET_DIR);
    // Trunk face at z = 5; the leader runs along z, so its touch plane y is z - 5.
    DestructibleTrunk& trunk = AddTrunk("Trunk", Vector3(0.0f, 0.0f, 5.0f), 0.5f, 10, 10);
    engine::GameObject* leader = world_->CreateObject("Leader");
    leader->transform().SetPosition(Vector3(2.5f, 0.0f, 6.0f));
    auto* tool = leader->AddComponent<MovingCircleClipper>();
    if (row.digging != Switch::Unset) tool->digWhile = [on = row.digging == Switch::On] { return on; };
    if (row.withPlatform) tool->currentPlatform = &trunk;
    // Matches the leader's position: z = 6 less the trunk's 5 gives y = 1. Left at its default,
    // the capsule would start at the origin instead.
    tool->previousTouchPoint = Vector2(2.5f, 1.0f);  // where the leader entered

    leader->transform().SetPosition(Vector3(2.5f, 0.0f, 8.0f));
    // Drops what building the scene logged, so the check after the frame sees that frame alone.
    engine::Log::ClearCaptured();
    Frame();
    // Cuts come many times a second: none is worth a log line.
    EXPECT_TRUE(engine::Log::All().empty()) << engine::Log::All().front().text;
    const double dug = 25.0 - trunk.MaterialArea();
    if (row.cuts) {
      // Part of the 1.2 wide capsule from (2.5, 1) to (2.5, 3): only cells
      // near the current point are tested in follow mode.
      EXPECT_GT(dug, 1.0);
      // The upper limit is the whole capsule, a 1.2 x 2 middle plus two half circles of radius
      // 0.6, about 3.53.
      EXPECT_LT(dug, 1.2 * 2.0 + 3.14159 * 0.36);
      EXPECT_FLOAT_EQ(tool->digOffset, -5.0f);
      EXPECT_EQ(tool->previousTouchPoint, Vector2(2.5f, 3.0f));
    } else {
      EXPECT_EQ(dug, 0.0);
      // A tool that does not dig leaves its last point alone.
      EXPECT_EQ(tool->previousTouchPoint, Vector2(2.5f, 1.0f));
    }
  }
}

// The first Frame carries out the destruction; the second runs the tool with its switch still on
// and its trunk gone. The leader's move to (2, 2) is long enough to cut, so an unchanged
// previousTouchPoint shows that the tool stopped for want of a trunk and not because the move was
// short.
TEST_F(DigSceneTest, MovingClipperStopsWhenItsTrunkIsDestroyed) {
  DestructibleTrunk& trunk = AddTrunk("Trunk", Vector3(0.0f), 0.5f, 10, 10);
  engine::GameObject* leader = world_->CreateObject("Leader");
  auto* tool = leader->AddComponent<MovingCircleClipper>();
  tool->digWhile = [] { return true; };
  tool->currentPlatform = &trunk;
  world_->Destroy(&trunk.gameObject());
  Frame();
  leader->transform().SetPosition(Vector3(2.0f, 0.0f, 2.0f));
  Frame();
  EXPECT_FALSE(tool->currentPlatform);
  EXPECT_EQ(tool->previousTouchPoint, Vector2(0.0f, 0.0f));
}

TEST_F(DigSceneTest, AwakeClipperHasBoundsButNoCuttingShape) {
  auto* clipper = world_->CreateObject("Fixed")->AddComponent<AwakeCircleClipper>();
  EXPECT_FLOAT_EQ(clipper->radius, 0.6f) << "radius follows diameter at creation";
  clipper->clipPosition = Vector2(3.0f, 4.0f);
  const ClipBounds b = clipper->GetBounds();
  EXPECT_EQ(b.lowerPoint, Vector2(2.4f, 3.4f));
  EXPECT_EQ(b.upperPoint, Vector2(3.6f, 4.6f));
  const ClipperLib::Path ring = clipper->GetVertices();
  ASSERT_EQ(ring.size(), 10u);
  // World units are scaled by 100000, so x = 3 becomes 300000. The y value, 4 - 0.6 = 3.4, may
  // lose one step to rounding, hence the tolerance below.
  EXPECT_EQ(ring[0].X, 300000);
  EXPECT_NEAR(static_cast<double>(ring[0].Y), 340000.0, 1.0) << "starts straight below the centre";

  TrunkGrid grid;
  grid.Initialize();
  // Passed on as the interface the grid works with. The ring above comes from the class itself,
  // but a cut through IClip must fail with an exception and not pass silently as an empty shape.
  const IClip& asClip = *clipper;
  EXPECT_THROW(grid.ExecuteClip(asClip, ClipType::Sub), std::logic_error);
  EXPECT_THROW(asClip.GetMesh(), std::logic_error);
}

}  // namespace
}  // namespace dig_test
