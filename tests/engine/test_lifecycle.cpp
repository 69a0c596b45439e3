// The order in which the engine calls component moments and resumes
// routines, checked with a probe that writes every call into one log.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace {

// Probes append "name:moment" entries to one shared vector; the tests tick a world by hand and
// compare the entries with the order they expect. Within a frame that order is Start, FixedUpdate,
// Update, routines due by time or frame, LateUpdate, then end-of-frame routines. The vector
// outlives a test, so SetUp empties it. Awake and OnEnable run inside AddComponent, so a probe's
// flags are set after that call but before the first Tick, where Start and Update read them.
std::vector<std::string> g_moments;

class LifecycleProbe : public engine::Component {
 public:
  bool runRoutines = false;
  bool spawnInUpdate = false;
  bool throwInUpdate = false;

  void Awake() override { Record("Awake"); }
  void OnEnable() override { Record("OnEnable"); }
  void Start() override {
    Record("Start");
    if (!runRoutines) return;
    StartCoroutine(Steps());
    StartCoroutine(OutlivesItsOwner());
  }
  void FixedUpdate() override { Record("FixedUpdate"); }
  void Update() override {
    Record("Update");
    // Thrown after Record, so a stopped Update still leaves its entry and the test can count it.
    if (throwInUpdate) throw std::runtime_error("boom");
    if (spawnInUpdate) {
      // Cleared before B is made, so one B appears however many frames follow. B's own flag starts
      // false and the spawning ends there.
      spawnInUpdate = false;
      engine::World::Current().CreateObject("B")->AddComponent<LifecycleProbe>();
    }
  }
  void LateUpdate() override { Record("LateUpdate"); }
  void OnDisable() override { Record("OnDisable"); }
  void OnDestroy() override { Record("OnDestroy"); }

 private:
  void Record(const std::string& moment) { g_moments.push_back(gameObject().name() + ":" + moment); }
  // Passes through one wait of each kind. The 0.03 s wait begins at the end of frame 2: one step
  // by frame 3 is too short, two by frame 4 are enough.
  engine::Routine Steps() {
    Record("routine:start");
    co_await engine::NextFrame();
    Record("routine:next");
    co_await engine::WaitForEndOfFrame();
    Record("routine:eof");
    co_await engine::WaitForSeconds(0.03f);
    Record("routine:seconds");
  }
  // Still waiting when its owner is destroyed or its routines are stopped, so a "routine:late"
  // entry shows that it ran on.
  engine::Routine OutlivesItsOwner() {
    co_await engine::WaitForSeconds(10);
    Record("routine:late");
  }
};
CROWDIG_REGISTER_AT_START(LifecycleProbe);

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_moments.clear();
    engine::Log::SetQuiet(true);
    // Captured lines belong to Log, not to a test; left over, they would upset the count of logged
    // errors.
    engine::Log::ClearCaptured();
  }
  static constexpr float kStep = engine::World::kFixedDeltaTime;  // one physics step per frame
  engine::World world_;
};

TEST_F(LifecycleTest, MomentsAndRoutinesRunInFrameOrder) {
  engine::GameObject* a = world_.CreateObject("A");
  LifecycleProbe* probe = a->AddComponent<LifecycleProbe>();
  probe->runRoutines = true;
  probe->spawnInUpdate = true;
  for (int frame = 0; frame < 4; ++frame) world_.Tick(kStep);
  a->SetActive(false);
  engine::Destroy(a);
  world_.Tick(kStep);
  for (int frame = 0; frame < 600; ++frame) world_.Tick(kStep);  // past the 10 s routine of A

  const std::vector<std::string> expected = {
      "A:Awake", "A:OnEnable",  // inside AddComponent
      // frame 1: B is made during A's Update and waits for the next frame
      "A:Start", "A:routine:start", "A:FixedUpdate", "A:Update", "B:Awake", "B:OnEnable", "A:LateUpdate",
      // frame 2
      "B:Start", "A:FixedUpdate", "B:FixedUpdate", "A:Update", "B:Update", "A:routine:next", "A:LateUpdate",
      "B:LateUpdate", "A:routine:eof",
      // frame 3: the 0.03 s wait is not over yet
      "A:FixedUpdate", "B:FixedUpdate", "A:Update", "B:Update", "A:LateUpdate", "B:LateUpdate",
      // frame 4
      "A:FixedUpdate", "B:FixedUpdate", "A:Update", "B:Update", "A:routine:seconds", "A:LateUpdate", "B:LateUpdate",
      // hidden, then destroyed: swept at the start of the next frame
      "A:OnDisable", "A:OnDestroy"};
  // Must be an ASSERT: with a shorter log, begin() + expected.size() below would run past the end.
  ASSERT_GE(g_moments.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(g_moments.begin(), g_moments.begin() + expected.size()), expected);
  for (size_t i = expected.size(); i < g_moments.size(); ++i)
    ASSERT_EQ(g_moments[i].rfind("B:", 0), 0u) << "only B runs once A is gone: " << g_moments[i];
  EXPECT_EQ(std::count(g_moments.begin(), g_moments.end(), "A:routine:late"), 0) << "a routine ends with its owner";
}

TEST_F(LifecycleTest, ExceptionInOneUpdateIsLoggedAndTheNextComponentStillUpdates) {
  // The parent is there for the message, which names the object by its path, Root/Thrower.
  engine::GameObject* root = world_.CreateObject("Root");
  engine::GameObject* thrower = world_.CreateObject("Thrower", &root->transform());
  thrower->AddComponent<LifecycleProbe>()->throwInUpdate = true;
  world_.CreateObject("Next")->AddComponent<LifecycleProbe>();
  world_.Tick(kStep);
  world_.Tick(kStep);

  // Searching from the back finds the entry of frame 2. In a reverse iterator, one step back is
  // the entry written next, here "Next:Update".
  const auto frame2 = std::find(g_moments.rbegin(), g_moments.rend(), "Thrower:Update");
  ASSERT_NE(frame2, g_moments.rend());
  EXPECT_EQ(*(frame2 - 1), "Next:Update") << "the next component updates in the same frame";
  EXPECT_EQ(std::count(g_moments.begin(), g_moments.end(), "Next:Update"), 2);
  EXPECT_EQ(std::count(g_moments.begin(), g_moments.end(), "Thrower:LateUpdate"), 2) << "only that call ends";
  int logged = 0;
  for (const auto& e : engine::Log::Captured())
    if (e.level == engine::LogLevel::Error && e.text == "LifecycleProbe on Root/Thrower: Update stopped: boom") ++logged;
  EXPECT_EQ(logged, 2);
}

// Stopping a component's routines after one of them has finished still ends
// the others, and leaves another component's routines running.
TEST_F(LifecycleTest, StoppingRoutinesEndsTheRunningOnesOfThatComponentOnly) {
  auto* a = world_.CreateObject("A")->AddComponent<LifecycleProbe>();
  auto* b = world_.CreateObject("B")->AddComponent<LifecycleProbe>();
  a->runRoutines = b->runRoutines = true;
  // Steps needs four frames, as in the frame order test; six leave some room.
  for (int i = 0; i < 6; ++i) world_.Tick(kStep);  // Steps has finished, OutlivesItsOwner waits
  ASSERT_NE(std::find(g_moments.begin(), g_moments.end(), "A:routine:seconds"), g_moments.end());
  EXPECT_EQ(world_.routineCount(a), 1u);
  a->StopAllCoroutines();
  // Checked without a Tick in between: the stop takes effect at once.
  EXPECT_EQ(world_.routineCount(a), 0u);
  EXPECT_EQ(world_.routineCount(b), 1u);
  // With the first six ticks this passes 10 s, so B's routine writes its entry once while A's
  // stays silent.
  for (int i = 0; i < 520; ++i) world_.Tick(kStep);
  EXPECT_EQ(std::count(g_moments.begin(), g_moments.end(), "A:routine:late"), 0);
  EXPECT_EQ(std::count(g_moments.begin(), g_moments.end(), "B:routine:late"), 1);
}

}  // namespace
