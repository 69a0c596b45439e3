#include "app/SteeringBot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Runner.h"
#include "engine/Joystick.h"
#include "engine/Physics.h"
#include "engine/UI.h"
#include "framework/GameManager.h"
#include "gameplay/HazardMover.h"
#include "gameplay/PlayerControl.h"

namespace app {

namespace {
constexpr float kLookAhead = 14.0f;   // world units in front of the leader
constexpr float kClearance = 0.9f;    // leader radius plus a margin
constexpr float kTrackHalf = 2.6f;    // lanes the leader may take
constexpr float kSideSlope = 0.5f;    // sideways units per forward unit when steering hard
constexpr float kReach = 1.0f;        // the leader's height: a swing passing higher misses it
constexpr int kSamples = 6;           // poses of a moving hazard looked at while the leader crosses it
}  // namespace

void BotPlayer::Refresh(const engine::World& world) {
  // A leader hidden or on its way out is looked for again, as FindWithTag
  // skips it.
  const bool sameObjects = world_ == &world && version_ == world.structureVersion();
  const engine::GameObject* leader = leader_.get();
  if (sameObjects && leader && !leader->IsPendingDestroy() && leader->activeInHierarchy() && leader->CompareTag("Player")) return;
  if (sameObjects && !leader && leaderMissing_) return;
  world_ = &world;
  version_ = world.structureVersion();
  engine::GameObject* found = world.FindWithTag("Player");
  leader_.Reset(found);
  control_.Reset(found ? found->GetComponent<PlayerControl>() : nullptr);
  leaderMissing_ = !found;
  if (sameObjects) return;
  // Active ones only: showing or hiding anything changes the version too.
  hazards_.clear();
  world.FindObjectsOfType(boxes_);
  for (engine::BoxCollider* box : boxes_)
    if (box->gameObject().CompareTag("Kill")) hazards_.push_back({box, box->gameObject().GetComponentInParent<HazardMover>()});
}

std::optional<float> BotPlayer::Decide(const engine::World& world) {
  Refresh(world);
  const engine::GameObject* leader = leader_.get();
  if (!leader) return std::nullopt;
  const engine::Vector3 p = leader->transform().position();
  const PlayerControl* control = control_.get();
  const float speed = control && control->m_Speed > 0 ? control->m_Speed : 1.0f;
  std::vector<Span>& ahead = ahead_;
  ahead.clear();
  for (const Hazard& h : hazards_) {
    const engine::BoxCollider* box = h.box.get();
    if (!box || !box->isActiveAndEnabled()) continue;
    engine::Vector3 lo, hi;
    box->Bounds(lo, hi);
    if (hi.z < p.z - 0.5f || lo.z > p.z + kLookAhead) continue;
    const HazardMover* mover = h.mover.get();
    if (!mover) {
      ahead.push_back({lo.x - kClearance, hi.x + kClearance, std::max(lo.z, p.z)});
      continue;
    }
    // A moving hazard blocks what it sweeps while the leader crosses its row.
    const engine::Vector3 c = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    const float tIn = std::max(0.0f, lo.z - kClearance - p.z) / speed;
    const float tOut = std::max(0.0f, hi.z + kClearance - p.z) / speed;
    float x0 = 1e9f, x1 = -1e9f;
    for (int k = 0; k <= kSamples; ++k) {
      const engine::Vector3 at = mover->WhereAfter(c, tIn + (tOut - tIn) * static_cast<float>(k) / kSamples);
      if (at.y - half.y > p.y + kReach) continue;
      x0 = std::min(x0, at.x - half.x);
      x1 = std::max(x1, at.x + half.x);
    }
    if (x0 <= x1) ahead.push_back({x0 - kClearance, x1 + kClearance, std::max(lo.z, p.z)});
  }
  // The cheapest lane: a lane costs for every hazard the leader would be in
  // on its way there (it can only drift so fast), the sooner the worse;
  // moving costs a little, and the middle wins when all else is equal.
  float best = p.x, bestCost = 1e9f;
  for (float x = -kTrackHalf; x <= kTrackHalf + 1e-3f; x += 0.1f) {
    float cost = 0.15f * std::fabs(x - p.x) + 0.02f * std::fabs(x);
    for (const Span& s : ahead) {
      const float reach = kSideSlope * (s.z - p.z);
      const float xThere = p.x + std::clamp(x - p.x, -reach, reach);
      if (xThere > s.x0 && xThere < s.x1) cost += 100.0f + (kLookAhead - (s.z - p.z));
    }
    if (cost < bestCost) {
      bestCost = cost;
      best = x;
    }
  }
  return std::clamp((best - p.x) * 1.5f, -1.0f, 1.0f);
}

std::string SteeringBot::MenuButtonToTap(const engine::World& world) {
  for (const char* path : {"Canvas/WinView/NextButton", "Canvas/FailView/RetryButton", "Canvas/MainView/PlayButton"}) {
    const engine::GameObject* go = world.FindByPath(path);
    const engine::Button* b = go ? go->GetComponent<engine::Button>() : nullptr;
    if (b && b->CanTap()) return path;
  }
  return "";
}

void BotPlayer::Step(engine::World& world, engine::Json* taps) {
  const Framework::GameManager* gm = Framework::GameManager::Instance();
  if (gm && gm->activeState == Framework::GameState::InGame) {
    if (const auto steer = Decide(world)) {
      world.FindObjectsOfType(joysticks_);
      for (engine::Joystick* j : joysticks_) j->SetOverride(*steer);
    }
    return;
  }
  // A player takes a moment before tapping on through the menus.
  if (world.time() < nextTap_) return;
  const std::string path = SteeringBot::MenuButtonToTap(world);
  if (path.empty()) return;
  nextTap_ = world.time() + 1.0;
  const bool ok = engine::TapButtonAtPath(path);
  if (taps) taps->push_back({{"t", world.time()}, {"tap", path}, {"delivered", ok}, {"by", "bot"}});
}

}  // namespace app
