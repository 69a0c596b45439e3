/*
 * Computes places for followers around the leader and tracks which are occupied. Build gathers
 * markers and ring slots into one list, indexes it by exact x and z for Find and, when the holder
 * is the leader or hangs under it, sorts it by distance so that Nearest can read a heap instead of
 * measuring every slot. Take and Free then change one slot by its index in that list. Build must
 * come first, and a later Build may renumber the slots, so indices should not be kept across it.
 */
#include "gameplay/SpawnPoint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "engine/FieldCodecs.h"
#include "engine/GameObject.h"

using engine::Vector3;

void SpawnRings::Reflect(engine::Fields<SpawnRings>& f) {
  f.Field("firstRing", &SpawnRings::firstRing)
      .Range(1, 1000)
      .Field("rings", &SpawnRings::rings)
      .Range(0, 200)
      .Field("spacing", &SpawnRings::spacing)
      .Range(0.01, 100)
      .Field("slotsPerRing", &SpawnRings::slotsPerRing)
      .Range(1, 64);
}

// The comparison is exact, as in Build, so even a height of 0.001 is reported.
void SpawnPoint::CollectSceneProblems(std::vector<std::string>& problems) const {
  // A slot authored off height 0 reads as taken and would never be used.
  if (transform().localPosition().y != 0.0f)
    problems.push_back("SpawnPoint on " + gameObject().Path() + ": local y is " +
                       std::to_string(transform().localPosition().y) +
                       " but marks occupancy; place the slot at local y 0");
}

// ---- rings -------------------------------------------------------------------

std::vector<Vector3> SpawnRings::SlotPositions() const { return SlotPositions(firstRing, rings, spacing, slotsPerRing); }

std::vector<Vector3> SpawnRings::SlotPositions(int firstRing, int rings, float spacing, int slotsPerRing) {
  std::vector<Vector3> out;
  // The millimetre grid keeps the exact keys the slots are found by.
  auto grid = [](double v) { return static_cast<float>(std::round(v * 1000.0) / 1000.0) + 0.0f; };
  for (int k = firstRing; k < firstRing + rings; ++k) {
    const int n = k * slotsPerRing;
    // With slotsPerRing 6 and spacing 0.42, ring 1 has 6 slots 60 degrees apart starting at 30,
    // the first at x 0.21, z 0.364; ring 2 has 12 slots 30 degrees apart starting at 0, the first
    // at x 0, z 0.84.
    const double step = 360.0 / n;
    const double start = (k % 2 == 1) ? step / 2.0 : 0.0;
    const double radius = static_cast<double>(spacing) * k;
    for (int j = 0; j < n; ++j) {
      const double a = (start + j * step) * 3.14159265358979323846 / 180.0;
      out.emplace_back(grid(std::sin(a) * radius), 0.0f, grid(std::cos(a) * radius));
    }
  }
  return out;
}

// ---- slot book ---------------------------------------------------------------

namespace {
// The float's bits (std::bit_cast is missing from the web build's library).
std::uint32_t Bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
}  // namespace

std::uint64_t SlotBook::Key(float x, float z) {
  // + 0.0f folds -0 into 0: the two are the same place.
  return (static_cast<std::uint64_t>(Bits(x + 0.0f)) << 32) | Bits(z + 0.0f);
}

void SlotBook::Build(const engine::Transform* holder, const engine::Transform* leader) {
  holder_ = holder;
  builtChildren_ = holder ? holder->childCount() : 0;
  slots_.clear();
  byPlace_.clear();
  if (holder) {
    for (engine::Transform* marker : holder->children()) {
      const Vector3& p = marker->localPosition();
      // Local y is the occupancy flag: only exactly 0 is free.
      slots_.push_back({Vector3(p.x, 0.0f, p.z), marker, p.y != 0.0f});
    }
    if (const SpawnRings* rings = holder->gameObject().GetComponent<SpawnRings>())
      for (const Vector3& p : rings->SlotPositions()) slots_.push_back({p, nullptr, false});
  }
  const int n = size();
  byPlace_.reserve(static_cast<size_t>(n));
  // emplace keeps the first entry for a key, so when a ring slot falls on an authored marker, Find
  // returns the marker.
  for (int i = 0; i < n; ++i) byPlace_.emplace(Key(slots_[static_cast<size_t>(i)].local.x, slots_[static_cast<size_t>(i)].local.z), i);

  // The holder rides on the leader: each slot's distance from it never
  // changes, so the order is taken once, in the leader's own frame (free of
  // the rounding of far-away world positions), ties to the earlier slot.
  ranked_ = holder && leader && (holder == leader || holder->IsChildOf(leader));
  rank_.assign(static_cast<size_t>(n), 0);
  if (ranked_) {
    engine::Matrix4 toLeader(1);
    for (const engine::Transform* t = holder; t != leader; t = t->parent()) toLeader = t->localMatrix() * toLeader;
    // The walk above stops below the leader, so the leader's own scale is added here. Its position
    // and rotation are left out because they do not change a distance.
    toLeader = glm::scale(engine::Matrix4(1), leader->lossyScale()) * toLeader;
    std::vector<double> dist(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const Vector3 v(toLeader * engine::Vector4(slots_[static_cast<size_t>(i)].local, 1.0f));
      dist[static_cast<size_t>(i)] = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    }
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return dist[static_cast<size_t>(a)] < dist[static_cast<size_t>(b)]; });
    for (int r = 0; r < n; ++r) rank_[static_cast<size_t>(order[static_cast<size_t>(r)])] = r;
    // Filled from the back: distances 1, 2, 2, 5 by place give ends 1, 3, 3, 4, so a search
    // starting at place 1 measures places 1 and 2.
    tieEnd_.assign(static_cast<size_t>(n), n);
    for (int r = n - 2; r >= 0; --r) {
      const bool tied = dist[static_cast<size_t>(order[static_cast<size_t>(r)])] ==
                        dist[static_cast<size_t>(order[static_cast<size_t>(r + 1)])];
      tieEnd_[static_cast<size_t>(r)] = tied ? tieEnd_[static_cast<size_t>(r + 1)] : r + 1;
    }
    order_ = std::move(order);
  } else {
    order_.clear();
    tieEnd_.clear();
  }
  heap_.clear();
  heap_.reserve(static_cast<size_t>(n));
  inHeap_.assign(static_cast<size_t>(n), false);
  if (ranked_)
    for (int i = 0; i < n; ++i)
      if (!slots_[static_cast<size_t>(i)].taken) Push(i);
}

// Compares just the pointer and the number of children. After moving a marker or changing the ring
// settings, call Build again.
bool SlotBook::BuiltFor(const engine::Transform* holder) const {
  return holder == holder_ && (!holder || holder->childCount() == builtChildren_);
}

void SlotBook::Push(int slot) const {
  inHeap_[static_cast<size_t>(slot)] = true;
  heap_.push_back(slot);
  // A standard heap keeps the largest on top; the reversed comparison brings the lowest rank
  // there. DropTakenTop must use the same order, or the heap breaks.
  std::push_heap(heap_.begin(), heap_.end(),
                 [&](int a, int b) { return rank_[static_cast<size_t>(a)] > rank_[static_cast<size_t>(b)]; });
}

void SlotBook::DropTakenTop() const {
  auto later = [&](int a, int b) { return rank_[static_cast<size_t>(a)] > rank_[static_cast<size_t>(b)]; };
  while (!heap_.empty() && slots_[static_cast<size_t>(heap_.front())].taken) {
    // Cleared before the pop, while front() still names this slot; with the flag off, Free can
    // push it again.
    inHeap_[static_cast<size_t>(heap_.front())] = false;
    std::pop_heap(heap_.begin(), heap_.end(), later);
    heap_.pop_back();
  }
}

engine::Vector3 SlotBook::WorldPosition(int slot) const {
  const Vector3& p = slots_[static_cast<size_t>(slot)].local;
  return holder_ ? holder_->TransformPoint(p) : p;
}

int SlotBook::Nearest(const Vector3& leaderWorld) const {
  int best = -1;
  // Also the search limit: a free slot 9999 units away or farther is not chosen.
  float bestDistance = 9999.0f;
  auto consider = [&](int i) {
    if (slots_[static_cast<size_t>(i)].taken) return;
    const float d = glm::distance(leaderWorld, WorldPosition(i));
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  };
  if (ranked_) {
    DropTakenTop();
    if (heap_.empty()) return -1;
    // The nearest free slot and the free ones as near, in slot order.
    const int top = rank_[static_cast<size_t>(heap_.front())];
    for (int r = top; r < tieEnd_[static_cast<size_t>(top)]; ++r) consider(order_[static_cast<size_t>(r)]);
    return best;
  }
  // A holder that does not move with the leader: measure every slot.
  for (int i = 0; i < size(); ++i) consider(i);
  return best;
}

int SlotBook::Find(const Vector3& local) const {
  auto it = byPlace_.find(Key(local.x, local.z));
  return it == byPlace_.end() ? -1 : it->second;
}

// The index must be valid, so callers have to catch a -1 from Find or Nearest first. The heap is
// left alone, as DropTakenTop removes the entry later. A marker keeps its height of -1, so a
// rebuild still reads it as taken, while ring slots start free again.
void SlotBook::Take(int slot) {
  Slot& s = slots_[static_cast<size_t>(slot)];
  s.taken = true;
  if (s.marker) s.marker->SetLocalPosition(Vector3(s.local.x, -1.0f, s.local.z));
}

void SlotBook::Free(int slot) {
  Slot& s = slots_[static_cast<size_t>(slot)];
  s.taken = false;
  if (s.marker) s.marker->SetLocalPosition(Vector3(s.local.x, 0.0f, s.local.z));
  // A slot taken and freed while buried in the heap is still in there, and pushing it again would
  // list it twice.
  if (ranked_ && !inHeap_[static_cast<size_t>(slot)]) Push(slot);
}
