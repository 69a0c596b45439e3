// A follower's own step (move, delayed run, sway), the leader's dig effects
// and its idle pose outside play.
#include <glm/gtx/quaternion.hpp>

#include "LeaderFixture.h"
#include "digging/DestructibleTrunk.h"
#include "engine/render/ParticleEmitter.h"

namespace crowdig_test {
namespace {

using engine::Vector3;
using Framework::GameState;

// One follower made here, with no rigidbody and no slot to walk to, so only
// its own step moves and turns it.
class LoneFollowerTest : public LeaderTest {
 protected:
  // The base SetUp runs first because world_ and leader() come from it. The Animator sits on the
  // child model, so tests read the turn from the model and the position from the follower itself.
  void SetUp() override {
    LeaderTest::SetUp();
    engine::GameObject* go = world_->CreateObject("LoneFollower");
    go->transform().SetPosition(Vector3(-300, 0, 0));
    engine::GameObject* model = world_->CreateObject("Model");
    model->transform().SetParent(&go->transform(), false);
    model->AddComponent<engine::CharacterModel>();
    anim_ = model->AddComponent<engine::Animator>();
    follower_ = go->AddComponent<FollowerControl>();
    follower_->animationPlayer = anim_;
    follower_->runDefaultAnimation = run_;
    follower_->runEatingAnimation = {"RunEating", 0.15f};
    follower_->isActive = true;
    follower_->SetLeader(&leader().transform());
    Step();
  }
  // The model's turn about y, in degrees (positive: to the left of +z).
  float Yaw() const {
    // For a turn purely about y, q.y is the sine and q.w the cosine of half the angle, hence the
    // doubling. At 90 degrees both are about 0.707, atan2 gives 45 degrees and the result is 90. A
    // tilt about x or z would make this reading wrong.
    const engine::Quaternion q = anim_->transform().localRotation();
    return glm::degrees(2.0f * std::atan2(q.y, q.w));
  }
  Vector3 Position() const { return follower_->transform().position(); }
  // The override stays in force after the call, so later steps keep steering until the next
  // Hold().
  void Hold(float h) {
    gm().joystick->SetOverride(h);
    Step();  // the joystick eases to the held value in its Update
  }

  const engine::AnimationTransition run_{"Run", 0.15f};
  FollowerControl* follower_ = nullptr;
  engine::Animator* anim_ = nullptr;
};

TEST_F(LoneFollowerTest, StandsStillOutsidePlay) {
  const Vector3 before = Position();
  Step(10);
  EXPECT_EQ(Position(), before);
}

TEST_F(LoneFollowerTest, RepeatsTheLeadersMoveEveryStep) {
  Play();
  MoveOffTrack();
  for (float h : {0.0f, 1.0f, -0.5f}) {
    Hold(h);
    // Taken after Hold(), whose own step has already moved the follower, so the difference covers
    // exactly one step.
    const Vector3 before = Position();
    Step();
    const Vector3 d = Position() - before;
    EXPECT_NEAR(d.z, leader().m_Speed * kStep, 1e-4f) << h;
    // Sideways travel is 0.6 of the forward distance at full stick. For h = -0.5 that is -0.3 of
    // it, so the sign and the scaling are both checked.
    EXPECT_NEAR(d.x, 0.6f * h * leader().m_Speed * kStep, 1e-4f) << h;
  }
}

TEST_F(LoneFollowerTest, StartsItsRunAfterADelayOfAtMostHalfASecond) {
  Play();
  Step();
  EXPECT_TRUE(follower_->animationPending());
  EXPECT_FALSE(anim_->IsPlaying(run_)) << "started at once: the crowd would run in lockstep";
  // Half a second is the upper bound of the delay, so the test holds for whatever shorter delay
  // was chosen.
  RunFor(0.5f);
  EXPECT_TRUE(anim_->IsPlaying(run_)) << anim_->currentState();
  EXPECT_FALSE(follower_->animationPending());
}

TEST_F(LoneFollowerTest, SwaysWithTheJoystickInPlayOnly) {
  Play();
  MoveOffTrack();
  // 35 to 49 degrees a full stick, to its side; each step picks anew.
  float lowest = 90, highest = 0;
  Hold(1.0f);
  for (int i = 0; i < 40; ++i) {
    Step();
    // The starting values 90 and 0 lie outside the full-stick range on the far side, so the first
    // sample replaces both.
    lowest = std::min(lowest, Yaw());
    highest = std::max(highest, Yaw());
  }
  EXPECT_GE(lowest, 35.0f - 1e-3f);
  EXPECT_LE(highest, 49.0f + 1e-3f);
  // Forty samples make a spread of less than one degree very unlikely when each step picks anew
  // from a range of 14.
  EXPECT_GT(highest - lowest, 1.0f) << "the sway never varied";
  Hold(-1.0f);
  Step();
  EXPECT_LE(Yaw(), -35.0f + 1e-3f);
  Hold(0.0f);
  Step();
  EXPECT_NEAR(Yaw(), 0.0f, 1e-4f);

  Hold(1.0f);
  // The stick is still held at full here, so a yaw of zero can only come from leaving play.
  gm().StartEOL();
  Step();
  EXPECT_NEAR(Yaw(), 0.0f, 1e-4f) << "the end run goes straight";
}

class DigEffectsTest : public LeaderTest {
 protected:
  std::vector<engine::ParticleEmitter*> Effects() {
    return {leader().digFX.get(), leader().digFX2.get(), leader().digFX3.get()};
  }
  // Sets the face colour before the touch, so the test knows the tint to expect. The name must be
  // an object under Level1 that carries a DestructibleTrunk.
  engine::GameObject& Food(const std::string& name, engine::Color face) {
    engine::GameObject& food = *world_->FindByPath("Levels/Level1/" + name);
    food.GetComponent<DestructibleTrunk>()->faceMaterial.Shared()->color = face;
    return food;
  }
};

TEST_F(DigEffectsTest, PlayWhileEatingInTheTrunksColourAndStopOnLeaving) {
  Play();
  MoveOffTrack();
  // A baseline: with every effect off beforehand, the later check shows that the touch started
  // them.
  for (engine::ParticleEmitter* fx : Effects()) EXPECT_FALSE(fx->IsPlaying());
  const engine::Color green(0.1f, 0.8f, 0.3f), violet(0.6f, 0.2f, 0.9f);
  // Two trunks of different colours are needed. A tint set once and kept would pass the first
  // round and fail the second.
  for (const auto& [name, face] : {std::pair{"Food2", green}, std::pair{"Food5", violet}}) {
    engine::GameObject& food = Food(name, face);
    Touch(food);
    Step();
    for (engine::ParticleEmitter* fx : Effects()) {
      EXPECT_TRUE(fx->IsPlaying()) << name << " " << fx->gameObject().Path();
      EXPECT_EQ(fx->startColor, face) << name << " " << fx->gameObject().Path();
    }
    Leave(food);
    Step();
    for (engine::ParticleEmitter* fx : Effects()) EXPECT_FALSE(fx->IsPlaying()) << name << " " << fx->gameObject().Path();
  }
}

// Outside play the leader idles, whatever ran before, unless it celebrates.
TEST_F(LeaderTest, IdlesOutsidePlayButKeepsACelebration) {
  engine::Animator& anim = *leader().animationPlayer;
  // Puts the leader in its run while play has not begun, so the idle seen next is a real change.
  anim.Play(leader().runDefaultAnimation);
  Step();
  EXPECT_TRUE(anim.IsPlaying(leader().idleAnimation)) << anim.currentState();
  anim.Play(leader().celebrationAnimation);
  // Several steps, because the idle rule is applied outside play and could replace the celebration
  // on a later frame.
  Step(5);
  EXPECT_TRUE(anim.IsPlaying(leader().celebrationAnimation)) << anim.currentState();

  // The exception for a celebration ends with play: the run must take over from it.
  Play();
  Step();
  EXPECT_TRUE(anim.IsPlaying(leader().runDefaultAnimation)) << anim.currentState();
}

}  // namespace
}  // namespace crowdig_test
