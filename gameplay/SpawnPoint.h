#pragma once
// Formation slots around the leader. Authored markers are child objects of
// the leader's slot holder; a SpawnRings setting on the holder adds rings of
// slots computed at set-up, so a big crowd needs no thousands of objects.
// SlotBook keeps the slots' occupancy and hands out the nearest free one.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Reflect.h"
#include "engine/Transform.h"

// Marks a formation slot under the leader's slot holder. The slot's local
// height is its occupancy flag (0 free, -1 taken), so it must start at 0.
class SpawnPoint : public engine::Component {
 public:
  void CollectSceneProblems(std::vector<std::string>& problems) const override;
};

// Rings of slots around the holder's origin, after its authored markers.
// Ring k (counted from 1) has k × slotsPerRing slots at radius k × spacing;
// odd rings start half a step round from straight ahead, even rings straight
// ahead, going clockwise seen from above. Slots sit on a millimetre grid, so
// a slot is found again by its exact x and z.
class SpawnRings : public engine::Component {
 public:
  int firstRing = 1;
  int rings = 0;
  float spacing = 0.42f;
  int slotsPerRing = 6;

  static void Reflect(engine::Fields<SpawnRings>& f);

  // The local x and z (y 0) of every slot, ring by ring.
  std::vector<engine::Vector3> SlotPositions() const;
  static std::vector<engine::Vector3> SlotPositions(int firstRing, int rings, float spacing, int slotsPerRing);
};

// Occupancy of one leader's formation slots. Built once per slot holder; a
// take or a free is O(log slots) and allocates nothing.
class SlotBook {
 public:
  struct Slot {
    engine::Vector3 local{0.0f};           // y 0: the slot's place under the holder
    engine::Transform* marker = nullptr;  // an authored marker, or none for a ring slot
    bool taken = false;
  };

  // Reads the holder's markers in child order (a marker off height 0 counts
  // as taken), then its SpawnRings. With `leader` an ancestor of the holder,
  // slots are ranked once by their distance from it; otherwise every search
  // measures again from the leader's current place.
  void Build(const engine::Transform* holder, const engine::Transform* leader);
  // Built for this holder as it is now (same object, same markers).
  bool BuiltFor(const engine::Transform* holder) const;

  // The free slot nearest `leader`, ties to the earlier slot; -1 when none.
  int Nearest(const engine::Vector3& leaderWorld) const;
  // The first slot at this local x and z (y ignored); -1 when none.
  int Find(const engine::Vector3& local) const;
  void Take(int slot);
  void Free(int slot);

  const Slot& slot(int i) const { return slots_[static_cast<size_t>(i)]; }
  int size() const { return static_cast<int>(slots_.size()); }
  const engine::Transform* holder() const { return holder_; }
  engine::Vector3 WorldPosition(int slot) const;

 private:
  static std::uint64_t Key(float x, float z);
  void Push(int slot) const;
  void DropTakenTop() const;

  const engine::Transform* holder_ = nullptr;
  size_t builtChildren_ = 0;
  bool ranked_ = false;
  std::vector<Slot> slots_;
  std::vector<int> rank_;   // slot → its place in the distance order
  std::vector<int> order_;  // place → slot
  // place → the end of the run of places at the same distance: mirrored
  // slots, which the search tells apart by the leader's place now, as a
  // search over every slot would.
  std::vector<int> tieEnd_;
  std::unordered_map<std::uint64_t, int> byPlace_;
  // Min-heap of free slots by rank. A slot taken while not on top stays in
  // the heap and is dropped once it comes up; inHeap_ keeps a slot in it at
  // most once, so the heap never outgrows the slots.
  mutable std::vector<int> heap_;
  mutable std::vector<bool> inHeap_;
};
