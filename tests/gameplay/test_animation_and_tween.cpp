// The animation player's states and cross-fades, and the local-position tween.
#include <gtest/gtest.h>

#include "engine/Tween.h"
#include "engine/World.h"
#include "engine/render/Animator.h"

namespace {

using engine::Vector3;

TEST(Animator, PlaysTransitionsAndCrossFadesIntoThem) {
  engine::World w;
  engine::GameObject* go = w.CreateObject("Model");
  auto* model = go->AddComponent<engine::CharacterModel>();
  auto* anim = go->AddComponent<engine::Animator>();
  const engine::AnimationTransition run{"Run", 0.2f}, idle{"Idle", 0.1f};
  EXPECT_TRUE(anim->IsPlaying(idle));  // the initial state
  anim->Play(run);
  EXPECT_TRUE(anim->IsPlaying(run));
  EXPECT_FALSE(anim->IsPlaying(idle));
  // The fade advances in ticks and none has run since Play, so the weight is still zero although
  // the state already counts as playing.
  EXPECT_FLOAT_EQ(anim->fadeWeight(), 0.0f);
  // Six ticks make 0.3 s, past the 0.2 s fade, so the weight must stop at 1 and not run on to 1.5.
  for (int i = 0; i < 6; ++i) w.Tick(0.05f);
  EXPECT_FLOAT_EQ(anim->fadeWeight(), 1.0f);
  // Legs swing in opposition while running.
  const auto& pose = model->pose();
  // The rotation that takes the right leg to the left one; its angle, in radians, would be zero if
  // both legs were posed alike.
  EXPECT_GT(glm::angle(pose[engine::HumanoidJoint::LeftLeg] * glm::inverse(pose[engine::HumanoidJoint::RightLeg])), 0.01f);
  anim->Play(run);  // same state again: keeps playing, no new fade
  EXPECT_FLOAT_EQ(anim->fadeWeight(), 1.0f);
}

// The model works its pose out only when read; what it shows is still the
// pose of the last frame's update, not of a state played since.
TEST(Animator, AModelShowsThePoseOfTheLastUpdateWhenReadLater) {
  engine::World w;
  engine::GameObject* go = w.CreateObject("Model");
  auto* model = go->AddComponent<engine::CharacterModel>();
  auto* anim = go->AddComponent<engine::Animator>();
  anim->Play(engine::AnimationTransition{"Run", 0.2f});
  for (int i = 0; i < 3; ++i) w.Tick(0.05f);  // 0.15 s into Run, mid-fade from Idle
  // Both states are sampled at 0.15 s because Run was played before the first tick, so Idle and
  // Run have seen the same three ticks. The weight is 0.15 / 0.2 = 0.75.
  const engine::HumanoidPose expected =
      engine::Animator::Blend(engine::Animator::PoseAt("Idle", 0.15f), engine::Animator::PoseAt("Run", 0.15f), 0.75f);
  anim->Play(engine::AnimationTransition{"Celebrate", 0.1f});  // after the update, before anything reads
  const engine::HumanoidPose& shown = model->pose();
  // Compared exactly, with no tolerance: reading late must give the same values as working the
  // pose out at the update.
  for (int j = 0; j < engine::kHumanoidJointCount; ++j) EXPECT_EQ(shown.rotation[j], expected.rotation[j]) << "joint " << j;
  EXPECT_EQ(shown.hipsOffset, expected.hipsOffset);
}

TEST(Animator, CelebrationLiftsTheBodyAndUnknownStatesRest) {
  const engine::HumanoidPose jump = engine::Animator::PoseAt("Celebrate", 0.3f);
  EXPECT_GT(jump.hipsOffset.y, 0.1f);
  const engine::HumanoidPose rest = engine::Animator::PoseAt("NoSuchState", 1.0f);
  EXPECT_EQ(rest.hipsOffset, Vector3(0));
  // The rest pose has no hips offset, so a linear blend at 0.5 must give half the jump's height.
  const engine::HumanoidPose half = engine::Animator::Blend(rest, jump, 0.5f);
  EXPECT_NEAR(half.hipsOffset.y, jump.hipsOffset.y * 0.5f, 1e-6f);
}

TEST(Tween, ReachesTheTargetCallingBackEveryUpdateThenCompletes) {
  engine::World w;
  engine::GameObject* go = w.CreateObject("Cam");
  go->transform().SetLocalPosition(Vector3(0, 9, -9));
  int updates = 0, completes = 0;
  float lastY = 9;
  bool monotonic = true;
  engine::Tween::MoveLocal(*go, Vector3(0, 6, -4.55f), 1.0f, [&] {
    ++updates;
    // The move goes down from y 9 to 6, so an update that ends higher than the one before it
    // breaks the run.
    monotonic = monotonic && go->transform().localPosition().y <= lastY;
    lastY = go->transform().localPosition().y;
  }, [&] { ++completes; });
  // 1.5 s for a 1 s move: the ten ticks left over would show a second completion or updates that
  // go on after the end.
  for (int i = 0; i < 30; ++i) w.Tick(0.05f);
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(monotonic);
  // 1 s in steps of 0.05 s is 20 updates; one either way is allowed for rounding in the summed
  // time.
  EXPECT_GE(updates, 19);
  EXPECT_LE(updates, 21);
  EXPECT_NEAR(glm::distance(go->transform().localPosition(), Vector3(0, 6, -4.55f)), 0.0f, 1e-5f);
  // A finished tween takes its own component off the object.
  EXPECT_TRUE(go->GetComponents<engine::Tween>().empty());
}

TEST(Tween, ANewerMoveReplacesTheOlderOne) {
  engine::World w;
  engine::GameObject* go = w.CreateObject("Cam");
  int firstUpdates = 0, firstCompletes = 0;
  engine::Tween::MoveLocal(*go, Vector3(10, 0, 0), 1.0f, [&] { ++firstUpdates; }, [&] { ++firstCompletes; });
  w.Tick(0.05f);
  w.Tick(0.05f);
  const int before = firstUpdates;
  engine::Tween::MoveLocal(*go, Vector3(0, 5, 0), 0.5f);
  // With the two ticks before, 1.1 s in all, so the first move would have reached its end and
  // completed had it still been running.
  for (int i = 0; i < 20; ++i) w.Tick(0.05f);
  EXPECT_EQ(firstUpdates, before);
  EXPECT_EQ(firstCompletes, 0);
  EXPECT_NEAR(glm::distance(go->transform().localPosition(), Vector3(0, 5, 0)), 0.0f, 1e-5f);
}

TEST(Tween, EndsWithItsTarget) {
  engine::World w;
  engine::GameObject* go = w.CreateObject("Cam");
  int updates = 0;
  engine::Tween::MoveLocal(*go, Vector3(10, 0, 0), 1.0f, [&] { ++updates; });
  w.Tick(0.05f);
  w.Tick(0.05f);
  w.Destroy(go);
  w.Tick(0.05f);
  // Counted after the tick that follows Destroy, so an update within that tick does not matter.
  const int after = updates;
  // Only 0.4 s of the 1 s move have passed by the end, so a tween still alive would raise the
  // count.
  for (int i = 0; i < 5; ++i) w.Tick(0.05f);
  EXPECT_EQ(updates, after);
}

}  // namespace
