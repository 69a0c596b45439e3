#include "app/SteeringBot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/Physics.h"
#include "engine/UI.h"

namespace app {

namespace {
constexpr float kLookAhead = 14.0f;   // world units in front of the leader
constexpr float kClearance = 0.9f;    // leader radius plus a margin
constexpr float kTrackHalf = 2.6f;    // lanes the leader may take
constexpr float kSideSlope = 0.5f;    // sideways units per forward unit when steering hard
}  // namespace

namespace {
// The hazard boxes, inactive ones too, kept until the world's objects change:
// the bot asks every frame and the track rarely changes.
const std::vector<engine::BoxCollider*>& HazardBoxes(const engine::World& world) {
  static const engine::World* cachedWorld = nullptr;
  static std::uint64_t cachedVersion = 0;
  static std::vector<engine::BoxCollider*> boxes;
  if (cachedWorld == &world && cachedVersion == world.structureVersion()) return boxes;
  boxes.clear();
  for (engine::GameObject* r : world.roots())
    for (engine::BoxCollider* box : r->GetComponentsInChildren<engine::BoxCollider>(true))
      if (box->gameObject().CompareTag("Kill")) boxes.push_back(box);
  cachedWorld = &world;
  cachedVersion = world.structureVersion();
  return boxes;
}
}  // namespace

std::optional<float> SteeringBot::Decide(const engine::World& world) {
  const engine::GameObject* leader = world.FindWithTag("Player");
  if (!leader) return std::nullopt;
  const engine::Vector3 p = leader->transform().position();
  struct Span {
    float x0, x1, z;
  };
  std::vector<Span> ahead;
  for (const engine::BoxCollider* box : HazardBoxes(world)) {
    if (!box->isActiveAndEnabled()) continue;
    engine::Vector3 lo, hi;
    box->Bounds(lo, hi);
    if (hi.z < p.z - 0.5f || lo.z > p.z + kLookAhead) continue;
    ahead.push_back({lo.x - kClearance, hi.x + kClearance, std::max(lo.z, p.z)});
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

}  // namespace app
