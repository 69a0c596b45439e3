/*
 * Registers counting targets with the one shared terrain manager, ends the lifetime of some of
 * them, and checks that a clip reaches just the registrations that are still alive.
 */
#include <gtest/gtest.h>

#include <memory>

#include "digging/DestructibleTerrainManager.h"
#include "digging/DigToolShape.h"

namespace {
struct CountingTarget : IDestructible {
  int cuts = 0;
  void ExecuteClip(const IClip&, ClipType) override { ++cuts; }
  void Destroy() { ReleaseLifetime(); }
};
}  // namespace

TEST(DestructibleTerrainManagerTest, TwiceRegisteredIsCutTwiceAndDestroyedTargetsAreSkipped) {
  auto& manager = DestructibleTerrainManager::Instance();
  EXPECT_EQ(&manager, &DestructibleTerrainManager::Instance());
  // The manager is a singleton that outlives each test, so counts are compared with this starting
  // value instead of zero.
  const size_t before = manager.LiveSubjectCount();

  CountingTarget kept;
  CountingTarget released;
  auto freed = std::make_unique<CountingTarget>();
  manager.AddSubject(kept);
  manager.AddSubject(kept);
  manager.AddSubject(released);
  manager.AddSubject(*freed);
  EXPECT_EQ(manager.LiveSubjectCount(), before + 4);

  released.Destroy();  // the scene object went away before its memory
  freed.reset();       // memory gone: touching it would be a use after free
  DigToolShape tool;
  tool.Build(engine::Vector2(0, 0));
  manager.Clip(tool, ClipType::Sub);
  EXPECT_EQ(kept.cuts, 2);
  EXPECT_EQ(released.cuts, 0);
  EXPECT_EQ(manager.LiveSubjectCount(), before + 2);

  // The direct call bypasses the liveness check. It is valid here because the memory of this local
  // still exists, although its lifetime was released.
  manager.ClipTargetPlatform(released, tool, ClipType::Sub);  // a direct cut is the caller's call
  EXPECT_EQ(released.cuts, 1);
}

TEST(DestructibleTerrainManagerTest, CopiedTargetHasItsOwnLifetime) {
  auto& manager = DestructibleTerrainManager::Instance();
  auto original = std::make_unique<CountingTarget>();
  manager.AddSubject(*original);
  // If the copy shared the original's lifetime, resetting the original would make the manager skip
  // the copy too, and its count would stay at 0.
  CountingTarget copy = *original;
  manager.AddSubject(copy);
  original.reset();
  DigToolShape tool;
  tool.Build(engine::Vector2(0, 0));
  manager.Clip(tool, ClipType::Sub);
  EXPECT_EQ(copy.cuts, 1);
}
