// Formation slots, the pool, the boundary, the food timer and the
// followers' delayed runs.
#include <algorithm>
#include <cmath>
#include <set>

#include "LeaderFixture.h"
#include "digging/DestructibleTrunk.h"
#include "gameplay/SpawnPoint.h"

namespace crowdig_test {
namespace {

using engine::Vector3;

class SlotTest : public LeaderTest {
 protected:
  // Replaces the formation with these markers (leader at the origin, off track).
  void Slots(std::initializer_list<Vector3> local) {
    MoveOffTrack();
    engine::GameObject* holder = world_->CreateObject("TestSlots", &leader().transform());
    holder->transform().SetLocalPosition(Vector3(0));
    for (const Vector3& p : local) {
      engine::GameObject* m = world_->CreateObject("Slot", &holder->transform());
      m->transform().SetLocalPosition(p);
    }
    leader().spawnPointsHolder = holder;
  }
  engine::Transform& Marker(size_t i) { return *leader().spawnPointsHolder->transform().GetChild(i); }
};

TEST_F(SlotTest, NearestFreeMarkerWinsAndTiesGoToTheEarlierChild) {
  Slots({{2, 0, 0}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}});
  const SpawnPosition s = leader().GetNewSpawnPosition();
  EXPECT_EQ(s.localPos, Vector3(0, 0, -1));  // first of the three at distance 1
  EXPECT_FLOAT_EQ(s.realPos.x, 200.0f);
  EXPECT_FLOAT_EQ(s.realPos.z, -1.0f);
}

// Takes and frees in any order: the search always answers the nearest free
// slot (slots taken out of turn, freed twice or freed while free included).
struct SlotOpsCase {
  const char* name;
  std::vector<int> ops;  // +k takes the marker at distance k, -k frees it
  float nearest;         // distance of the slot the search gives after them; 0 for none
};
void PrintTo(const SlotOpsCase& c, std::ostream* os) { *os << c.name; }
class SlotOps : public SlotTest, public ::testing::WithParamInterface<SlotOpsCase> {};
TEST_P(SlotOps, SearchGivesTheNearestFreeSlot) {
  Slots({{0, 0, 3}, {0, 0, 1}, {0, 0, 2}});
  for (int op : GetParam().ops) {
    const Vector3 at(0, 0, static_cast<float>(std::abs(op)));
    if (op > 0) leader().OccupySpawnPosition(at);
    else leader().FreeSpawnPosition(at);
    leader().GetNewSpawnPosition();  // a search between the steps, as play makes them
  }
  EXPECT_EQ(leader().GetNewSpawnPosition().localPos.z, GetParam().nearest);
}
INSTANTIATE_TEST_SUITE_P(Table, SlotOps,
                         ::testing::Values(SlotOpsCase{"NothingTaken", {}, 1}, SlotOpsCase{"NearestTaken", {1}, 2},
                                           SlotOpsCase{"TakenOutOfTurn", {2}, 1}, SlotOpsCase{"TwoTaken", {2, 1}, 3},
                                           SlotOpsCase{"FreedAgain", {2, 1, -2}, 2},
                                           SlotOpsCase{"FreedTwiceThenTaken", {1, -1, -1, 1}, 2},
                                           SlotOpsCase{"FreeingAFreeSlot", {-3, -3, 1, 2}, 3},
                                           SlotOpsCase{"AllTaken", {3, 1, 2}, 0},
                                           SlotOpsCase{"AllTakenThenTheFarthestFreed", {3, 1, 2, -3}, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Slots that do not ride on the leader are measured from where it is now.
TEST_F(SlotTest, HolderLeftBehindIsMeasuredFromTheLeadersPlaceNow) {
  MoveOffTrack();
  engine::GameObject* holder = world_->CreateObject("StandingSlots");
  holder->transform().SetPosition(Vector3(200, 0, 0));
  for (float z : {1.0f, 10.0f}) world_->CreateObject("Slot", &holder->transform())->transform().SetLocalPosition(Vector3(0, 0, z));
  leader().spawnPointsHolder = holder;
  EXPECT_EQ(leader().GetNewSpawnPosition().localPos.z, 1.0f);
  leader().transform().SetPosition(Vector3(200, 0, 9));
  EXPECT_EQ(leader().GetNewSpawnPosition().localPos.z, 10.0f);
}

TEST(FormationScene, HolderWithoutSlotsIsRefused) {
  for (const int rings : {0, 3}) {
    engine::World w;
    engine::GameObject* leaderObj = w.CreateObject("Leader");
    auto* leader = leaderObj->AddComponent<PlayerControl>();
    engine::GameObject* holder = w.CreateObject("Slots", &leaderObj->transform());
    holder->AddComponent<SpawnRings>()->rings = rings;
    leader->spawnPointsHolder = holder;
    std::vector<std::string> problems;
    leader->CollectSceneProblems(problems);
    const bool refused = std::any_of(problems.begin(), problems.end(),
                                     [](const std::string& p) { return p.find("has no slots") != std::string::npos; });
    EXPECT_EQ(refused, rings == 0) << rings << " rings";
  }
}

TEST_F(SlotTest, MarkerOffHeightZeroIsNeverChosen) {
  Slots({{0, 0.001f, 0.5f}, {0, -1, 0.6f}, {3, 0, 3}});
  EXPECT_EQ(leader().GetNewSpawnPosition().localPos, Vector3(3, 0, 3));
}

TEST_F(SlotTest, NoFreeMarkerPlacesTheFollowerOnTheLeader) {
  Slots({{1, -1, 0}});
  const SpawnPosition s = leader().GetNewSpawnPosition();
  EXPECT_EQ(s.localPos, Vector3(0));
  EXPECT_EQ(s.realPos, leader().transform().position());
}

TEST_F(SlotTest, OccupyAndFreeToggleOnlyTheHeight) {
  Slots({{1, 0, 2}});
  leader().OccupySpawnPosition(Vector3(1, 7, 2));  // y of the key is ignored
  EXPECT_EQ(Marker(0).localPosition(), Vector3(1, -1, 2));
  leader().FreeSpawnPosition(Vector3(1, 0, 2));
  EXPECT_EQ(Marker(0).localPosition(), Vector3(1, 0, 2));
  EXPECT_EQ(leader().GetSpawn(Vector3(1, 0, 2.001f)), nullptr);
}

TEST_F(SlotTest, RemovedFollowerFreesItsSlotAndTakesAFreshOneWhenAdded) {
  Slots({{0, 0, 1}, {0, 0, 2}});
  leader().SpawnFollower();
  leader().SpawnFollower();
  EXPECT_EQ(Marker(1).localPosition().y, -1.0f);
  leader().DeSpawnFollowers(1);
  EXPECT_EQ(Marker(1).localPosition().y, 0.0f);
  EXPECT_EQ(Marker(0).localPosition().y, -1.0f);
  leader().SpawnFollower();
  EXPECT_EQ(Marker(1).localPosition().y, -1.0f);
}

// ---- formation rings ---------------------------------------------------------

struct RingsCase {
  int firstRing, rings;
  float spacing;
  int perRing;
  size_t count;
  Vector3 first, second, last;
};
class RingSlots : public ::testing::TestWithParam<RingsCase> {};
TEST_P(RingSlots, ComeFromTheSetting) {
  const RingsCase& c = GetParam();
  const std::vector<Vector3> slots = SpawnRings::SlotPositions(c.firstRing, c.rings, c.spacing, c.perRing);
  ASSERT_EQ(slots.size(), c.count);
  if (c.count == 0) return;
  for (const auto& [got, want] : {std::pair{slots[0], c.first}, {slots[1], c.second}, {slots.back(), c.last}}) {
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, 0.0f);
    EXPECT_FLOAT_EQ(got.z, want.z);
  }
}
INSTANTIATE_TEST_SUITE_P(
    Table, RingSlots,
    ::testing::Values(
        // Odd rings start half a step round from ahead, even rings ahead.
        RingsCase{1, 1, 0.42f, 6, 6, {0.21f, 0, 0.364f}, {0.42f, 0, 0}, {-0.21f, 0, 0.364f}},
        RingsCase{2, 1, 0.42f, 6, 12, {0, 0, 0.84f}, {0.42f, 0, 0.727f}, {-0.42f, 0, 0.727f}},
        RingsCase{1, 2, 1.0f, 4, 12, {0.707f, 0, 0.707f}, {0.707f, 0, -0.707f}, {-1.414f, 0, 1.414f}},
        RingsCase{3, 1, 0.5f, 1, 3, {1.299f, 0, 0.75f}, {0, 0, -1.5f}, {-1.299f, 0, 0.75f}},
        // The eight rings the game's formation was once placed by hand with.
        RingsCase{1, 8, 0.42f, 6, 216, {0.21f, 0, 0.364f}, {0.42f, 0, 0}, {-0.439f, 0, 3.331f}},
        // Past those, up to the shipped 32 rings: enough for 3000 followers.
        RingsCase{9, 24, 0.42f, 6, 2952, {0.22f, 0, 3.774f}, {0.656f, 0, 3.723f}, {-0.44f, 0, 13.433f}},
        RingsCase{4, 0, 0.42f, 6, 0, {}, {}, {}}));

// The first `count` slots followers take from the empty shipped formation,
// found the plain way: every free slot measured from the leader, the nearest
// first, ties to the earlier (markers first, then the rings).
std::vector<Vector3> SearchEverySlot(PlayerControl& leader, size_t count) {
  const engine::GameObject& holder = *leader.spawnPointsHolder;
  std::vector<Vector3> all;
  for (const engine::Transform* m : holder.transform().children())
    all.push_back(Vector3(m->localPosition().x, 0, m->localPosition().z));
  for (const Vector3& p : holder.GetComponent<SpawnRings>()->SlotPositions()) all.push_back(p);
  const Vector3 from = leader.transform().position();
  std::vector<bool> taken(all.size(), false);
  std::vector<Vector3> out;
  while (out.size() < count) {
    size_t best = all.size();
    float bestDistance = 9999.0f;
    for (size_t i = 0; i < all.size(); ++i) {
      const float d = glm::distance(from, holder.transform().TransformPoint(all[i]));
      if (!taken[i] && d < bestDistance) {
        bestDistance = d;
        best = i;
      }
    }
    if (best == all.size()) break;
    taken[best] = true;
    out.push_back(all[best]);
  }
  return out;
}

// The crowd stands on distinct slots, and on the nearest ones: their
// distances from the leader are the smallest the formation has.
void ExpectDistinctNearestSlots(PlayerControl& leader) {
  const engine::GameObject& holder = *leader.spawnPointsHolder;
  auto dist = [](const Vector3& p) { return std::hypot(double(p.x), double(p.z)); };
  std::vector<double> all;
  for (const engine::Transform* m : holder.transform().children()) all.push_back(dist(m->localPosition()));
  for (const Vector3& p : holder.GetComponent<SpawnRings>()->SlotPositions()) all.push_back(dist(p));
  std::sort(all.begin(), all.end());
  std::set<std::pair<float, float>> seen;
  std::vector<double> used;
  for (const auto& f : leader.ActiveFollowers()) {
    const Vector3 slot = f->GetComponent<FollowerControl>()->m_spawnPos;
    // Once every slot is taken, the rest stand on the leader.
    if (used.size() == all.size()) {
      EXPECT_EQ(slot, Vector3(0));
      continue;
    }
    EXPECT_TRUE(seen.insert({slot.x, slot.z}).second) << "two followers on " << slot.x << ", " << slot.z;
    used.push_back(dist(slot));
  }
  std::sort(used.begin(), used.end());
  ASSERT_LE(used.size(), all.size());
  EXPECT_EQ(used, std::vector<double>(all.begin(), all.begin() + static_cast<long>(used.size())));
}

struct FillCase {
  const char* name;
  int crowd;
  // Within the first eight rings: the very slots a search over every slot
  // picks, in order, ties between mirrored slots included (further out,
  // slots a hair apart may come in either order).
  bool sameAsEverySlotSearch;
};
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }
class FormationFill : public LeaderTest, public ::testing::WithParamInterface<FillCase> {};
TEST_P(FormationFill, EachNewFollowerTakesTheNearestFreeSlot) {
  MoveOffTrack();
  const FillCase& c = GetParam();
  const std::vector<Vector3> expected = SearchEverySlot(leader(), static_cast<size_t>(c.crowd));
  Spawn(c.crowd);
  ExpectDistinctNearestSlots(leader());
  if (!c.sameAsEverySlotSearch) return;
  const auto& crowd = leader().ActiveFollowers();
  for (size_t i = 0; i < crowd.size(); ++i) {
    const FollowerControl* fc = crowd[i]->GetComponent<FollowerControl>();
    ASSERT_EQ(fc->m_spawnPos, expected[i]) << "follower " << i;
    EXPECT_FLOAT_EQ(crowd[i]->transform().position().x, 200.0f + expected[i].x) << "follower " << i;
    EXPECT_FLOAT_EQ(crowd[i]->transform().position().z, expected[i].z) << "follower " << i;
  }
}
INSTANTIATE_TEST_SUITE_P(Table, FormationFill,
                         ::testing::Values(FillCase{"Pool", 190, true}, FillCase{"EightRings", 216, true},
                                           FillCase{"IntoTheRings", 700, false},
                                           FillCase{"PastEverySlot", 3200, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Removals in the middle of the crowd leave gaps; a re-form closes them and
// every follower ends on a slot of its own, the nearest ones, rings included.
TEST_F(LeaderTest, ReformPutsEveryFollowerOnItsOwnNearestSlot) {
  MoveOffTrack();
  Spawn(600);
  for (int i = 0; i < 50; ++i) leader().DeSpawnFollower(leader().ActiveFollowers()[static_cast<size_t>(i * 7)].get(), false);
  leader().ReformFollowers();
  ASSERT_EQ(leader().followerCount(), 550);
  ExpectDistinctNearestSlots(leader());
  RunFor(0.62f);
  const auto& crowd = leader().ActiveFollowers();
  for (size_t i = 0; i < crowd.size(); i += 37) {
    const Vector3 slot = crowd[i]->GetComponent<FollowerControl>()->m_spawnPos;
    EXPECT_NEAR(crowd[i]->transform().position().x, 200.0f + slot.x, 1e-4f) << "follower " << i;
    EXPECT_NEAR(crowd[i]->transform().position().z, slot.z, 1e-4f) << "follower " << i;
  }
}

// A ring slot has no marker object: it is found, taken and freed all the same.
TEST_F(LeaderTest, RingSlotIsFoundTakenAndFreedWithoutAMarker) {
  MoveOffTrack();
  Spawn(217);
  const Vector3 ringSlot = leader().ActiveFollowers().back()->GetComponent<FollowerControl>()->m_spawnPos;
  EXPECT_EQ(leader().GetSpawn(ringSlot), nullptr);
  engine::GameObject* holder = nullptr;
  Vector3 local;
  ASSERT_TRUE(leader().FindSlot(ringSlot, holder, local));
  EXPECT_EQ(holder, leader().spawnPointsHolder.get());
  EXPECT_NE(leader().GetNewSpawnPosition().localPos, ringSlot);  // taken
  leader().DeSpawnFollowers(1);
  EXPECT_EQ(leader().GetNewSpawnPosition().localPos, ringSlot);  // free again, and the nearest
  EXPECT_FALSE(leader().FindSlot(Vector3(0.001f, 0, 0), holder, local));
}

TEST_F(LeaderTest, PoolHoldsHiddenFollowersThatAreReusedAndNeverDestroyed) {
  ASSERT_EQ(leader().FollowerPool().size(), 190u);
  for (const auto& f : leader().FollowerPool()) {
    EXPECT_FALSE(f->activeSelf());
    EXPECT_FALSE(f->GetComponent<FollowerControl>()->isActive);
  }
  engine::GameObject* lastPooled = leader().FollowerPool().back().get();
  MoveOffTrack();
  leader().SpawnFollower();
  EXPECT_EQ(leader().ActiveFollowers().front().get(), lastPooled);  // last entry first

  Spawn(199);  // ten beyond the pool
  std::set<engine::GameObject*> all;
  for (const auto& f : leader().ActiveFollowers()) all.insert(f.get());
  EXPECT_EQ(all.size(), 200u);
  EXPECT_TRUE(leader().FollowerPool().empty());
  leader().DeSpawnFollowers(500);
  RunFor(1.5f);  // past every decal's retirement
  EXPECT_EQ(leader().followerCount(), 0);
  ASSERT_EQ(leader().FollowerPool().size(), 200u);
  for (const auto& f : leader().FollowerPool()) {
    ASSERT_TRUE(f) << "a pooled follower was destroyed";
    EXPECT_FALSE(f->activeSelf());
    EXPECT_TRUE(f->transform().IsChildOf(&leader().transform()));
  }
  EXPECT_EQ(Counter(), "1");
}

struct RingCase {
  int followers;
  int rings;
};
class RingCount : public ::testing::TestWithParam<RingCase> {};
TEST_P(RingCount, FollowsTheTriangularSteps) {
  EXPECT_EQ(PlayerControl::RingCountFor(GetParam().followers), GetParam().rings);
}
INSTANTIATE_TEST_SUITE_P(Table, RingCount,
                         ::testing::Values(RingCase{0, 1}, RingCase{11, 1}, RingCase{12, 2}, RingCase{23, 2},
                                           RingCase{24, 3}, RingCase{41, 3}, RingCase{42, 4}, RingCase{65, 4},
                                           RingCase{66, 5}, RingCase{173, 7}, RingCase{174, 8},
                                           RingCase{335, 10}, RingCase{29705, 99}, RingCase{29706, 0}));

// The leader switches its dig tool on for the run and the finish, off between levels.
TEST_F(LeaderTest, DigToolIsOnWhileAGameIsOn) {
  MovingCircleClipper& tool = *leader().digTool();
  ASSERT_TRUE(tool.digWhile);
  EXPECT_FALSE(tool.digWhile()) << "before the first level";
  Play();
  EXPECT_TRUE(tool.digWhile()) << "in game";
  gm().StartEOL();
  EXPECT_TRUE(tool.digWhile()) << "past the finish";
  gm().FailGameAtCurrentLevel();
  EXPECT_FALSE(tool.digWhile()) << "after a fail";
}

TEST_F(LeaderTest, BoundaryToolAndEffectsGrowWithTheCrowd) {
  const float base = leader().baseBound;
  // Before any resize the tool's diameter is the boundary radius itself.
  EXPECT_FLOAT_EQ(leader().digTool()->diameter, leader().boundaryCol->radius);
  EXPECT_FLOAT_EQ(leader().boundaryCol->radius, base);
  MoveOffTrack();
  Spawn(11);
  EXPECT_FLOAT_EQ(leader().boundaryCol->radius, base + 0.25f);
  leader().SpawnFollower();
  EXPECT_FLOAT_EQ(leader().boundaryCol->radius, base + 0.5f);
  EXPECT_FLOAT_EQ(leader().digTool()->diameter, 2.0f * (base + 0.5f));
  EXPECT_FLOAT_EQ(leader().digFX2->radius, base + 0.5f);
  EXPECT_FLOAT_EQ(leader().digFX3->radius, base + 0.5f);
  leader().DeSpawnFollowers(1);
  EXPECT_FLOAT_EQ(leader().boundaryCol->radius, base + 0.25f);
  leader().DeSpawnFollowers(11);
  EXPECT_FLOAT_EQ(leader().boundaryCol->radius, base + 0.25f);  // not back to base
}

TEST_F(LeaderTest, MassRemovalLeavesAtMostTwentyDecalsButEveryEffect) {
  MoveOffTrack();
  Spawn(25);
  leader().DeSpawnFollowers(25);
  EXPECT_FLOAT_EQ(leader().countedDecals(), 20.0f);
  int decals = 0;
  for (engine::GameObject* r : world_->roots()) decals += r->name() == "Splatter";
  EXPECT_EQ(decals, 20);
  const auto puffs = Effects("DespawnFX");
  ASSERT_EQ(puffs.size(), 1u);
  EXPECT_EQ(puffs[0]->system().particleCount(), 25u * 12u) << "every removal's puff, in the one emitter";
  RunFor(0.6f);
  EXPECT_FLOAT_EQ(leader().countedDecals(), 0.0f);
}

// A big gate bursts its puffs into one emitter per effect, made once and
// kept while the scene lives; a reload makes a fresh one, never a second.
TEST_F(LeaderTest, SpawnAndDespawnPuffsBurstIntoOneEmitterEach) {
  MoveOffTrack();
  Spawn(1);
  leader().DeSpawnFollowers(1);
  RunFor(1.5f);  // the first puffs and the decal are gone; the pools stay
  auto objects = [&] {
    size_t n = 0;
    std::vector<engine::Transform*> stack;
    for (engine::GameObject* r : world_->roots()) stack.push_back(&r->transform());
    for (; !stack.empty(); ++n) {
      engine::Transform* t = stack.back();
      stack.pop_back();
      stack.insert(stack.end(), t->children().begin(), t->children().end());
    }
    return n;
  };
  const size_t roots = world_->roots().size(), before = objects();
  Spawn(150);  // within the follower pool, so no follower is made either
  leader().DeSpawnFollowers(40);
  EXPECT_EQ(world_->roots().size() - 20, roots) << "only the twenty decals are new";
  EXPECT_EQ(objects() - 20, before);
  ASSERT_EQ(Effects("SpawnFX").size(), 1u);
  ASSERT_EQ(Effects("DespawnFX").size(), 1u);
  EXPECT_EQ(Effects("SpawnFX")[0]->system().particleCount(), 150u * 10u);
  EXPECT_EQ(Effects("DespawnFX")[0]->system().particleCount(), 40u * 12u);
  RunFor(1.0f);  // past every puff's lifetime
  ASSERT_EQ(Effects("SpawnFX").size(), 1u) << "a done pool is kept for the next gate";
  EXPECT_EQ(Effects("SpawnFX")[0]->system().particleCount(), 0u);

  world_->LoadSceneNow(1);
  Step();
  MoveOffTrack();
  Spawn(5);
  ASSERT_EQ(Effects("SpawnFX").size(), 1u) << "the old scene's pool went with it";
  EXPECT_EQ(Effects("SpawnFX")[0]->system().particleCount(), 50u);
}

// ---- food timer -------------------------------------------------------------

struct FoodCase {
  const char* name;
  DestructibleTrunk::FoodType type;
  bool endRun;
  float period;
  int steps;
  int startCrowd;
  int expectedCrowd;
};
class FoodTimer : public LeaderTest, public ::testing::WithParamInterface<FoodCase> {};

TEST_P(FoodTimer, TicksOncePerPeriodWhileEating) {
  const FoodCase& c = GetParam();
  Play();
  MoveOffTrack();
  Spawn(c.startCrowd);
  if (c.endRun) gm().StartEOL();
  engine::GameObject& food = *world_->FindByPath("Levels/Level1/Food2");
  auto* trunk = food.GetComponent<DestructibleTrunk>();
  trunk->type = c.type;
  trunk->spawnPeriod = c.period;
  Touch(food);
  ASSERT_TRUE(leader().IsEating());
  Step(c.steps);
  EXPECT_EQ(leader().followerCount(), c.expectedCrowd);
}
INSTANTIATE_TEST_SUITE_P(
    Table, FoodTimer,
    ::testing::Values(
        // 0.05 s is passed on every third 0.02 s step; the leftover is dropped.
        FoodCase{"GoodGrows", DestructibleTrunk::FoodType::good, false, 0.05f, 30, 0, 10},
        FoodCase{"BadShrinks", DestructibleTrunk::FoodType::bad, false, 0.05f, 30, 12, 2},
        FoodCase{"ZeroPeriodTicksEveryStep", DestructibleTrunk::FoodType::good, false, 0.0f, 7, 0, 7},
        FoodCase{"BadNeverGoesBelowTheLeader", DestructibleTrunk::FoodType::bad, false, 0.0f, 10, 3, 0},
        FoodCase{"GoodFeedsNobodyInTheEndRun", DestructibleTrunk::FoodType::good, true, 0.05f, 30, 2, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LeaderTest, FoodTimerKeepsItsValueBetweenTrunksAndResetsOnATick) {
  Play();
  MoveOffTrack();
  engine::GameObject& food = *world_->FindByPath("Levels/Level1/Food2");
  food.GetComponent<DestructibleTrunk>()->spawnPeriod = 0.05f;
  Touch(food);
  Step(2);
  Leave(food);
  Step(5);
  EXPECT_NEAR(leader().spawnTimer(), 0.04f, 1e-5f);
  engine::GameObject& other = *world_->FindByPath("Levels/Level1/Food5");
  other.GetComponent<DestructibleTrunk>()->spawnPeriod = 0.05f;
  Touch(other);
  Step(1);
  EXPECT_EQ(leader().followerCount(), 1);
  EXPECT_FLOAT_EQ(leader().spawnTimer(), 0.0f);
}

TEST_F(LeaderTest, SecondTrunkWhileEatingIsNotEnteredAndLeavingAnyTrunkStopsDigging) {
  Play();
  MoveOffTrack();
  engine::GameObject& a = *world_->FindByPath("Levels/Level1/Food2");
  engine::GameObject& b = *world_->FindByPath("Levels/Level1/Food5");
  Touch(a);
  Touch(b);
  EXPECT_EQ(leader().digTool()->currentPlatform.get(), a.GetComponent<DestructibleTrunk>());
  EXPECT_FALSE(b.GetComponent<DestructibleTrunk>()->playerEntered);
  Leave(b);
  EXPECT_FALSE(leader().IsEating());
  Touch(a);  // entered once per level
  EXPECT_FALSE(leader().IsEating());
  Touch(b);
  EXPECT_TRUE(leader().IsEating());
}

TEST_F(LeaderTest, BadTrunkTurnsTheCounterNegativeAndLeavingResetsItLater) {
  Play();
  MoveOffTrack();
  engine::GameObject& food = *world_->FindByPath("Levels/Level1/Food2");
  food.GetComponent<DestructibleTrunk>()->type = DestructibleTrunk::FoodType::bad;
  Touch(food);
  EXPECT_TRUE(NegativeShown());
  Leave(food);
  RunFor(0.4f);
  EXPECT_TRUE(NegativeShown());
  RunFor(0.2f);
  EXPECT_FALSE(NegativeShown());
}

TEST(SpawnPointScene, SlotAuthoredOffHeightZeroIsRefused) {
  engine::World w;
  engine::GameObject* go = w.CreateObject("Slot7");
  auto* marker = go->AddComponent<SpawnPoint>();
  go->transform().SetLocalPosition(Vector3(1, 0.5f, 0));
  std::vector<std::string> problems;
  marker->CollectSceneProblems(problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("Slot7"), std::string::npos);
  EXPECT_NE(problems[0].find("local y 0"), std::string::npos);
}

TEST_F(LeaderTest, AWaitingFollowerHasOneDelayedRunWhichPlaysTheLatestChoice) {
  Play();
  MoveOffTrack();
  Spawn(30);
  // New followers stand idle and wait up to 0.5 s for their run; the steps
  // while they wait start nothing more.
  int waited = 0;
  for (int step = 0; step < 10; ++step) {
    Step();
    for (const auto& f : leader().ActiveFollowers()) {
      const FollowerControl* fc = f->GetComponent<FollowerControl>();
      EXPECT_LE(world_->routineCount(fc), 1u);
      waited += fc->animationPending();
    }
  }
  ASSERT_GT(waited, 0) << "no follower waited; nothing was shown";
  // Eating starts while some still wait: within 0.5 s every one runs the
  // eating run, the waiting ones included, and nothing is left pending.
  engine::GameObject& food = *world_->FindByPath("Levels/Level1/Food2");
  food.GetComponent<DestructibleTrunk>()->spawnPeriod = 100;  // no newcomers meanwhile
  Touch(food);
  RunFor(0.52f);
  for (const auto& f : leader().ActiveFollowers()) {
    const FollowerControl* fc = f->GetComponent<FollowerControl>();
    EXPECT_TRUE(fc->animationPlayer->IsPlaying(fc->runEatingAnimation)) << fc->animationPlayer->currentState();
    EXPECT_EQ(world_->routineCount(fc), 0u);
  }
}

}  // namespace
}  // namespace crowdig_test
