/*
 * Checks the components that scale, push or bend objects and meshes, and the curve they sample.
 * Most tests build a small world by hand, advance it one physics step per frame and read
 * transforms or vertices back. The object deformers work on the children of the object that
 * carries them, by distance to an effector, while the mesh ones give the renderer a changed mesh.
 * Input refused at run time shows up in the captured log, and bad scene data as an exception at
 * load. The scene tests at the end cover that and the shipped level.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../framework/GameSceneFixture.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/render/MeshRenderer.h"
#include "presentation/AnimationCurve.h"
#include "presentation/CurveShapeDeformer.h"
#include "presentation/EffectorVal.h"
#include "presentation/ObjectScaleEffectorDeformer.h"
#include "presentation/ObjectTransformEffectorDeformer.h"
#include "presentation/SimpleBlendShape.h"

using engine::Json;
using engine::Vector3;

namespace {

constexpr float kStep = engine::World::kFixedDeltaTime;  // one frame = exactly one physics step
// Looked up as part of a log text, once to expect the warning and once to rule it out.
const char* kNoEffector =
    "Please assign an effector to the effector Value, to create an effector go to: Mesh Deformer -> createEffector";

void ExpectNear(const Vector3& got, const Vector3& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

// Searches everything captured since the last ClearCaptured(), so a test that loops over cases
// must clear the log between them.
bool Logged(engine::LogLevel level, const std::string& part) {
  for (const auto& e : engine::Log::All())
    if (e.level == level && e.text.find(part) != std::string::npos) return true;
  return false;
}

class DeformerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Quiet messages are still captured, which is what Logged() depends on.
    engine::Log::SetQuiet(true);
    engine::Log::ClearCaptured();
  }
  engine::GameObject* Make(const std::string& name, Vector3 pos = Vector3(0), engine::GameObject* parent = nullptr) {
    engine::GameObject* g = world_.CreateObject(name, parent ? &parent->transform() : nullptr);
    // Set after the parent, so pos is a place in the world and not an offset from the parent.
    g->transform().SetPosition(pos);
    return g;
  }
  // An effector at the origin that jumps straight to the aim (rate x step = 1).
  EffectorVal* MakeEffector(float rate = 50) {
    // Also sets effector_, which the tests hand to their deformers. A looped test destroys the old
    // effector before it calls this again.
    effector_ = Make("Effector");
    auto* e = effector_->AddComponent<EffectorVal>();
    e->EffectorRecoverySpeed = rate;
    return e;
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) world_.Tick(kStep);
  }
  // A mesh renderer holding `verts` (normals up unless given).
  engine::MeshRenderer* WithMesh(engine::GameObject* g, std::vector<Vector3> verts, std::vector<Vector3> normals = {}) {
    auto* mr = g->AddComponent<engine::MeshRenderer>();
    auto m = std::make_shared<engine::Mesh>();
    // Must come before the move below, because the count is taken from verts. It gives each vertex
    // one normal.
    if (normals.empty()) normals.assign(verts.size(), Vector3(0, 1, 0));
    m->vertices = std::move(verts);
    m->normals = std::move(normals);
    // The mesh is shared by pointer, so a test can keep its own reference and see whether a
    // deformer changed the original.
    mr->mesh = m;
    return mr;
  }

  engine::World world_{CROWDIG_ASSET_DIR};
  // Owned by world_. After Destroy() it must not be used until MakeEffector() sets it again.
  engine::GameObject* effector_ = nullptr;
};

TEST(AnimationCurveTest, HermiteBetweenKeysHeldOutside) {
  // Flat tangents ease the curve as 3t^2 - 2t^3. At t = 1/3 that is 9/27 - 2/27 = 7/27, and times
  // the end value 0.5 it is about 0.13. The second curve has slope 1 at both keys and so is a
  // straight line. Times of -1 and 9 return the value of the nearest key.
  const AnimationCurve flatEnds = AnimationCurve::Flat({{0, 0}, {1, 0.5f}});
  const AnimationCurve linear({Keyframe{0, 0, 1, 1}, Keyframe{2, 2, 1, 1}});
  struct Row {
    const AnimationCurve* curve;
    float t, want;
  } rows[] = {
      {&flatEnds, -1, 0}, {&flatEnds, 0, 0}, {&flatEnds, 0.5f, 0.25f}, {&flatEnds, 1.0f / 3, 0.5f * 7 / 27},
      {&flatEnds, 1, 0.5f}, {&flatEnds, 9, 0.5f}, {&linear, 0.5f, 0.5f}, {&linear, 1.5f, 1.5f},
  };
  for (const Row& r : rows) EXPECT_NEAR(r.curve->Evaluate(r.t), r.want, 1e-6f) << "t=" << r.t;
  // A curve without keys evaluates to 0.
  EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0);
}

// One jump step (rate x step = 1) with the effector at the origin, radius 3,
// the flat fall-off curve and the default strengths (0, 1, 0).
TEST_F(DeformerTest, ScaleDeformerAimsPerCase) {
  // With strengths (0, 1, 0) the plain mode adds 1 to the start scale on y only. As a multiplier
  // the same strengths turn (1, 2, 1) into (0, 2, 0), because x and z are multiplied by zero.
  // Inverting swaps which side of the radius is deformed.
  struct Row {
    const char* name;
    bool multiplier, inverted;
    Vector3 childPos, startScale, want;
  } rows[] = {
      {"inside adds the strength", false, false, {1, 0, 0}, {1, 1, 1}, {1, 2, 1}},
      {"exactly at the radius counts as inside", false, false, {3, 0, 0}, {1, 1, 1}, {1, 2, 1}},
      {"outside keeps the start scale", false, false, {3.01f, 0, 0}, {2, 1, 3}, {2, 1, 3}},
      {"multiplier zeroes the axes of zero strength", true, false, {1, 0, 0}, {1, 2, 1}, {0, 2, 0}},
      {"inverted: inside returns to the start", false, true, {1, 0, 0}, {2, 1, 3}, {2, 1, 3}},
      {"inverted: outside is deformed", false, true, {5, 0, 0}, {2, 1, 3}, {2, 2, 3}},
  };
  for (const Row& r : rows) {
    engine::Log::ClearCaptured();
    EffectorVal* e = MakeEffector();
    e->Inverted = r.inverted;
    engine::GameObject* group = Make(std::string("Group ") + r.name);
    auto* d = group->AddComponent<ObjectScaleEffectorDeformer>();
    d->Effector = effector_;
    d->UseAsMultiplier = r.multiplier;
    engine::GameObject* child = Make("Child", r.childPos, group);
    child->transform().SetLocalScale(r.startScale);
    // Away from its start scale first, so "keeps the start" is a real move.
    Step();  // start
    // The start scale was recorded during the step before, so 7 is only a current value to move
    // away from. Set any earlier, it would become the start scale.
    child->transform().SetLocalScale(Vector3(7));
    Step();
    ExpectNear(child->transform().localScale(), r.want, r.name);
    engine::Destroy(group);
    engine::Destroy(effector_);
    // Gives the world a frame after the Destroy() calls, so this row's group and effector do not
    // run along with the next ones.
    Step();
  }
}

TEST_F(DeformerTest, ScaleDeformerRecoversOnceTheEffectorLeaves) {
  MakeEffector();
  engine::GameObject* group = Make("Group");
  group->AddComponent<ObjectScaleEffectorDeformer>()->Effector = effector_;
  engine::GameObject* child = Make("Child", {1, 0, 0}, group);
  child->transform().SetLocalScale({2, 1, 3});
  Step(2);
  ExpectNear(child->transform().localScale(), {2, 2, 3}, "deformed");
  // Puts the effector about 10 away from the child, well outside the radius of 3. One step then
  // brings the scale all the way back, as the rate is still the jumping one.
  effector_->transform().SetPosition({0, 0, 10});
  Step();
  ExpectNear(child->transform().localScale(), {2, 1, 3}, "recovered");
}

TEST_F(DeformerTest, RecoveryRateSetsTheShareOfTheGapClosedPerStep) {
  struct Row {
    // The gap on y is 1 and a step is 0.02 s. Rate 10 closes 10 x 0.02 = 0.2 of it, giving 1.2.
    // Rate 200 would come to 4 gaps, but the share stops at 1 and the scale ends at 2 without
    // overshooting.
    float rate, wantY;
  } rows[] = {{0, 1}, {10, 1.2f}, {200, 2}};
  for (const Row& r : rows) {
    MakeEffector(r.rate);
    engine::GameObject* group = Make("Group");
    group->AddComponent<ObjectScaleEffectorDeformer>()->Effector = effector_;
    engine::GameObject* child = Make("Child", {1, 0, 0}, group);
    Step();  // the first frame starts it and runs one physics step
    EXPECT_NEAR(child->transform().localScale().y, r.wantY, 1e-5f) << "rate " << r.rate;
    engine::Destroy(group);
    engine::Destroy(effector_);
    Step();
  }
}

TEST_F(DeformerTest, TransformDeformerPushesByTheFallOffCurveInWorldSpace) {
  EffectorVal* e = MakeEffector();
  // Falls from full strength at the centre to none at the radius. At 1.5 of 3 the normalised
  // distance is 0.5 and the curve gives 0.5, so the child rises by half of the default strength of
  // 1.
  e->FallOffCurve = AnimationCurve::Flat({{0, 1}, {1, 0}});
  engine::GameObject* group = Make("Group", {0, 0, 0});
  group->AddComponent<ObjectTransformEffectorDeformer>()->Effector = effector_;
  engine::GameObject* mid = Make("Mid", {1.5f, 0, 0}, group);    // normalised distance 0.5
  engine::GameObject* far = Make("Far", {0, 0, 4}, group);       // outside
  Step();
  // Moved off its start by hand, so that coming back is a real move and not just standing still.
  far->transform().SetPosition({0, 9, 4});
  Step();
  ExpectNear(mid->transform().position(), {1.5f, 0.5f, 0}, "half strength at half the radius");
  ExpectNear(far->transform().position(), {0, 0, 4}, "outside returns to its start");
  // A child that kept its local place would be carried 100 along z. The deformer writes world
  // positions, so the next step puts it back.
  group->transform().SetPosition({0, 0, 100});  // the parent moves: children hold their world place
  Step();
  ExpectNear(mid->transform().position(), {1.5f, 0.5f, 0}, "after the parent moved");
}

TEST_F(DeformerTest, WithoutAnEffectorBothObjectDeformersWarnAndLeaveChildrenAlone) {
  for (int kind = 0; kind < 2; ++kind) {
    // Without this the warning from the first kind would also satisfy the check for the second.
    engine::Log::ClearCaptured();
    engine::GameObject* group = Make("Group");
    if (kind == 0)
      group->AddComponent<ObjectScaleEffectorDeformer>();
    else
      group->AddComponent<ObjectTransformEffectorDeformer>();
    // At the origin with default scale, so any push or scaling would show against the plain values
    // expected below.
    engine::GameObject* child = Make("Child", {0, 0, 0}, group);
    Step(3);
    EXPECT_TRUE(Logged(engine::LogLevel::Warning, kNoEffector)) << kind;
    ExpectNear(child->transform().localScale(), {1, 1, 1}, "scale");
    ExpectNear(child->transform().position(), {0, 0, 0}, "position");
    engine::Destroy(group);
    Step();
  }
}

TEST_F(DeformerTest, CurveDeformerPushesByHeightWithZeroAlwaysInTheRange) {
  // The height, as a share of the range from 0 to the top, goes into the curve. The result times
  // Multiplier is the push. For heights 0 to 2 the middle gives 0.25 x 2 = 0.5 and lands at 1.5.
  // For heights 1 and 3 the lower vertex has share 1/3 and still moves by about 0.26; a range
  // starting at 1 would leave it in place.
  struct Row {
    const char* name;
    CurveShapeDeformer::Axis axis;
    std::vector<Vector3> verts, want;
  } rows[] = {
      {"heights 0..2 on y", CurveShapeDeformer::Axis::Y, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}},
       {{0, 0, 0}, {0, 1.5f, 0}, {0, 3, 0}}},
      {"heights 1..3: the range still starts at 0", CurveShapeDeformer::Axis::Y, {{0, 1, 0}, {0, 3, 0}},
       {{0, 1 + 2 * 0.5f * 7 / 27, 0}, {0, 4, 0}}},
      {"pushes x, measured on y", CurveShapeDeformer::Axis::X, {{0, 0, 0}, {0, 2, 0}}, {{0, 0, 0}, {1, 2, 0}}},
  };
  for (const Row& r : rows) {
    engine::GameObject* g = Make(r.name);
    engine::MeshRenderer* mr = WithMesh(g, r.verts);
    // A second reference to the original mesh, taken before the deformer runs, to compare with
    // afterwards.
    const auto shared = mr->mesh;
    auto* d = g->AddComponent<CurveShapeDeformer>();
    d->DeformAxis = r.axis;
    d->Multiplier = 2;  // default curve: 0.5 at the top, so the top moves by 1
    Step(4);            // repeated runs must not add up
    // Has to stop the test on a mismatch, because the loop below indexes both lists by the same
    // count.
    ASSERT_EQ(mr->mesh->vertices.size(), r.want.size());
    for (size_t i = 0; i < r.want.size(); ++i) ExpectNear(mr->mesh->vertices[i], r.want[i], r.name);
    EXPECT_NE(mr->mesh, shared) << "bends its own copy";
    ExpectNear(shared->vertices.back(), r.verts.back(), "the shared mesh is untouched");
  }
}

TEST_F(DeformerTest, CurveDeformerOnAFlatMeshReportsAndLeavesItAlone) {
  engine::GameObject* g = Make("Flat");
  // Both vertices have y = 0, so the range of heights is empty and no share of it can be worked
  // out.
  engine::MeshRenderer* mr = WithMesh(g, {{0, 0, 0}, {1, 0, 0}});
  g->AddComponent<CurveShapeDeformer>();
  Step(2);
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "CurveShapeDeformer on Flat: every vertex of the mesh is at height 0"));
  ExpectNear(mr->mesh->vertices[1], {1, 0, 0}, "unchanged");
}

TEST_F(DeformerTest, BlendShapeWeights) {
  // Each value is own + weight x (target - own). The normal goes from (0, 1, 0) towards (1, 0, 0),
  // so weight 2 runs past the target to (2, -1, 0), and weight 0.5 leaves a normal shorter than 1.
  struct Row {
    float weight;
    Vector3 wantVertex, wantNormal;
  } rows[] = {
      {0, {0, 0, 0}, {0, 1, 0}},
      {1, {2, 4, 0}, {1, 0, 0}},
      {0.5f, {1, 2, 0}, {0.5f, 0.5f, 0}},  // not renormalised
      {2, {4, 8, 0}, {2, -1, 0}},          // not clamped
  };
  for (const Row& r : rows) {
    engine::GameObject* target = Make("Target");
    // The target has one vertex more than the blended mesh. The extra one must be ignored, and its
    // odd values would show if it were used.
    WithMesh(target, {{2, 4, 0}, {9, 9, 9}}, {{1, 0, 0}, {1, 0, 0}});
    engine::GameObject* g = Make("Blend");
    engine::MeshRenderer* mr = WithMesh(g, {{0, 0, 0}});
    auto* b = g->AddComponent<SimpleBlendShape>();
    b->targetMeshObject = target;
    b->Weight = r.weight;
    Step(2);
    const std::string what = "weight " + std::to_string(r.weight);
    ASSERT_EQ(mr->mesh->vertices.size(), 1u);
    ExpectNear(mr->mesh->vertices[0], r.wantVertex, what);
    ExpectNear(mr->mesh->normals[0], r.wantNormal, what);
    engine::Destroy(g);
    engine::Destroy(target);
    Step();
  }
}

TEST_F(DeformerTest, StaticBlendShapeBlendsOnceAtStart) {
  engine::GameObject* target = Make("Target");
  WithMesh(target, {{2, 0, 0}});
  engine::GameObject* g = Make("Blend");
  engine::MeshRenderer* mr = WithMesh(g, {{0, 0, 0}});
  auto* b = g->AddComponent<SimpleBlendShape>();
  b->targetMeshObject = target;
  b->Weight = 1;
  b->isStatic = true;
  Step();
  // A second blend at weight 0 would bring the vertex back to the origin, so staying at (2, 0, 0)
  // proves that it ran only once.
  b->Weight = 0;
  Step(2);
  ExpectNear(mr->mesh->vertices[0], {2, 0, 0}, "kept the start-up blend");
}

TEST_F(DeformerTest, BlendShapeWithASmallerTargetReportsAndLeavesTheMeshAlone) {
  engine::GameObject* target = Make("Target");
  WithMesh(target, {{2, 0, 0}});
  engine::GameObject* g = Make("Blend");
  // Two vertices against one in the target. The blend is refused as a whole: even vertex 0, which
  // has a partner, keeps its place.
  engine::MeshRenderer* mr = WithMesh(g, {{0, 0, 0}, {0, 1, 0}});
  auto* b = g->AddComponent<SimpleBlendShape>();
  b->targetMeshObject = target;
  b->Weight = 1;
  Step(2);
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "SimpleBlendShape on Blend: the mesh of Target has 1 vertices"));
  ExpectNear(mr->mesh->vertices[0], {0, 0, 0}, "unchanged");
}

// Deformers inside whole scenes.
class DeformerSceneTest : public crowdig_test::GameSceneTest {};

// The game's own Level1 row: the cube beside the leader rises, the far ones stay.
TEST_F(DeformerSceneTest, TheCubeBesideTheLeaderRisesAndTheFarOnesStay) {
  // Swaps the fixture's test scene for the shipped one, so the result depends on the level's own
  // ripple settings.
  world_ = std::make_unique<engine::World>(CROWDIG_ASSET_DIR);
  world_->LoadSceneList();
  world_->LoadSceneNow(kGameScene);
  Frame();
  engine::GameObject& near = Object("Levels/Level1/RippleCubes/Cube0");
  engine::GameObject& far = Object("Levels/Level1/RippleCubes/Cube11");
  ASSERT_TRUE(near.activeInHierarchy());
  // Both starts are read before the player moves, since the cubes react to where it stands.
  const Vector3 nearStart = near.transform().position();
  const Vector3 farStart = far.transform().position();
  Object("World/Player").transform().SetPosition(nearStart);
  // Sixty physics steps make 1.2 s, which gives the cube time to close the gap to within the 0.001
  // allowed below.
  for (int i = 0; i < 60; ++i) Frame(kStep);
  EXPECT_NEAR(near.transform().position().y, nearStart.y + 0.8f, 1e-3f);
  ExpectNear(far.transform().position(), farStart, "far cube");
  // The missing warning shows that the shipped deformers found their effector.
  EXPECT_FALSE(Logged(engine::LogLevel::Warning, kNoEffector));
}

// Scene data the deformers cannot work with is refused at load, naming the object.
TEST_F(DeformerSceneTest, BadDeformerSceneDataIsRefusedAtLoad) {
  // Each row breaks one thing: the effector lacks its settings, has no radius to measure distance
  // against, or has a curve whose keys run backwards in time. The expected text names the
  // component and its object, so a scene author can find the place.
  const struct {
    const char* name;
    Json effectorComponents;
    const char* want;
  } rows[] = {
      {"effector without settings", Json::array(),
       "ObjectTransformEffectorDeformer on Ripple: Effector Leader has no EffectorVal"},
      {"zero radius", Json::array({{{"type", "EffectorVal"}, {"EffectorDistance", 0}}}),
       "EffectorVal on Leader: EffectorDistance must be above 0"},
      {"curve keys out of order",
       Json::array({{{"type", "EffectorVal"},
                     {"FallOffCurve", {{"keys", Json::array({{{"time", 1}, {"value", 0}}, {{"time", 0}, {"value", 1}}})}}}}}),
       "EffectorVal on Leader: FallOffCurve: key 1 comes before key 0"},
  };
  for (const auto& r : rows) {
    // Every row starts from a fresh copy, so the objects added for one do not pile up in the next.
    Json scene = scene_;
    scene["objects"].push_back({{"name", "Leader"}, {"id", "leader"}, {"components", r.effectorComponents}});
    scene["objects"].push_back(
        {{"name", "Ripple"},
         {"components", Json::array({{{"type", "ObjectTransformEffectorDeformer"}, {"Effector", "#leader"}}})}});
    // Open() loads from scene_, so the broken copy is swapped in for the call. The swap after the
    // catch restores the intact scene for the next row.
    std::swap(scene, scene_);
    try {
      Open();
      ADD_FAILURE() << r.name << ": the scene loaded";
    } catch (const engine::SceneLoadError& e) {
      EXPECT_NE(std::string(e.what()).find(r.want), std::string::npos) << r.name << ": " << e.what();
    }
    std::swap(scene, scene_);
  }
}

}  // namespace
