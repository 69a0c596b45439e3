// The leader running through food laid out as in the levels: flat trunks of
// half-unit cells, face up, running along z. Only the trunk's own trigger
// tells the leader it is eating, so what these tests see is that volume.
#include <gtest/gtest.h>

#include "LeaderFixture.h"
#include "digging/DestructibleTrunk.h"
#include "digging/DestructibleTrunkFaceRenderer.h"

namespace crowdig_test {
namespace {

using engine::Vector3;

constexpr float kCell = 0.5f;
// The leader's trigger sphere sits 0.5 above its feet with radius 0.45.
constexpr float kLeaderReach = 0.45f;

class FoodVolumeTest : public LeaderTest {
 protected:
  // A trunk whose face starts at z = `startZ` and runs `rows` cells along z,
  // `cols` cells wide from x = `x`; the face renderer comes first because
  // the trunk asks it for the mask while it wakes.
  DestructibleTrunk& Food(const std::string& name, float x, float startZ, int cols, int rows, float period) {
    engine::GameObject* go = world_->CreateObject(name);
    go->SetTag("Diggable");
    go->transform().SetPosition(Vector3(x, 0.5f, startZ));
    go->transform().SetEulerAngles(Vector3(90.0f, 0.0f, 0.0f));
    go->AddComponent<DestructibleTrunkFaceRenderer>();
    auto trunk = std::make_unique<DestructibleTrunk>();
    trunk->blockSize = kCell;
    trunk->resolutionX = cols;
    trunk->resolutionY = rows;
    trunk->spawnPeriod = period;
    return static_cast<DestructibleTrunk&>(*go->AddComponentOwned(std::move(trunk)));
  }
  // Puts the leader at (x, 0, z) in play; the trunks built before get their
  // trigger on this first frame.
  void RunFrom(float x, float z) {
    Play();
    MoveOffTrack();
    leader().transform().SetPosition(Vector3(x, 0.0f, z));
    Step();
  }
  float LeaderZ() { return leader().transform().position().z; }
  // Steps until the leader has run past `z` (bounded, so a stuck leader fails).
  void RunPast(float z) {
    for (int i = 0; i < 2000 && LeaderZ() <= z; ++i) Step();
    ASSERT_GT(LeaderZ(), z);
  }
};

struct FoodRunCase {
  const char* name;
  int cols, rows;
};
class FoodEnd : public FoodVolumeTest, public ::testing::WithParamInterface<FoodRunCase> {};

TEST_P(FoodEnd, NoFollowerIsAddedOnceTheLeaderIsPastTheFood) {
  const FoodRunCase& c = GetParam();
  const float x0 = 300.0f, z0 = 10.0f;
  const float width = kCell * static_cast<float>(c.cols), length = kCell * static_cast<float>(c.rows);
  DestructibleTrunk& food = Food("Food", x0, z0, c.cols, c.rows, 0.1f);
  RunFrom(x0 + 0.5f * width, z0 - 1.0f);

  RunPast(z0);
  EXPECT_TRUE(leader().IsEating()) << "inside the food";
  RunPast(z0 + length + kLeaderReach + 0.05f);
  EXPECT_FALSE(leader().IsEating()) << "past the food's end at z = " << z0 + length;
  EXPECT_LT(food.MaterialArea(), width * length) << "the tunnel was dug";
  const int fed = leader().followerCount();
  EXPECT_GT(fed, 0);
  RunFor(2.0f);
  EXPECT_EQ(leader().followerCount(), fed) << "followers from thin air after the food";
}
INSTANTIATE_TEST_SUITE_P(Table, FoodEnd,
                         ::testing::Values(FoodRunCase{"Narrow", 4, 8}, FoodRunCase{"Wide", 8, 6},
                                           FoodRunCase{"Long", 6, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FoodVolumeTest, LeaderSteeredPastTheFoodsSideIsNotEating) {
  const float x0 = 300.0f, z0 = 10.0f;
  Food("Food", x0, z0, 4, 8, 0.1f);  // 2 wide: x 300 to 302
  // Level with the food but a body's width to its right.
  RunFrom(x0 + 2.0f + kLeaderReach + 0.3f, z0 - 1.0f);
  RunPast(z0 + 2.0f);
  EXPECT_FALSE(leader().IsEating());
  EXPECT_EQ(leader().followerCount(), 0);
}

// Foods one after another along the track, touching or closer than their own
// length: each is entered and dug in turn.
struct FoodPairCase {
  const char* name;
  float gap;
  int rowsA, rowsB;
};
class FoodPair : public FoodVolumeTest, public ::testing::WithParamInterface<FoodPairCase> {};

TEST_P(FoodPair, BothAreDug) {
  const FoodPairCase& c = GetParam();
  const float x0 = 300.0f, z0 = 10.0f, width = 3.0f;
  const float lengthA = kCell * static_cast<float>(c.rowsA), lengthB = kCell * static_cast<float>(c.rowsB);
  DestructibleTrunk& a = Food("FoodA", x0, z0, 6, c.rowsA, 0.1f);
  DestructibleTrunk& b = Food("FoodB", x0, z0 + lengthA + c.gap, 6, c.rowsB, 0.1f);
  RunFrom(x0 + 0.5f * width, z0 - 1.0f);

  RunPast(z0 + lengthA + c.gap + 1.0f);
  EXPECT_EQ(leader().digTool()->currentPlatform.get(), &b) << "the second food is being eaten";
  RunPast(z0 + lengthA + c.gap + lengthB + 1.0f);
  EXPECT_TRUE(a.playerEntered);
  EXPECT_TRUE(b.playerEntered);
  EXPECT_LT(a.MaterialArea(), width * lengthA);
  EXPECT_LT(b.MaterialArea(), width * lengthB);
}
INSTANTIATE_TEST_SUITE_P(Table, FoodPair,
                         ::testing::Values(
                             // Touching: the second is entered while the first is eaten.
                             FoodPairCase{"EndToEnd", 0.0f, 8, 8},
                             // Just more than the leader's own trigger between them.
                             FoodPairCase{"OneUnitApart", 1.0f, 8, 8},
                             // Level 2's two long foods, as far apart as there.
                             FoodPairCase{"LongThenShort", 4.3f, 12, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crowdig_test
