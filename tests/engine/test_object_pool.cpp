// The pool that scene objects and components come from: live blocks never
// overlap, a freed block is handed out again, and every block is aligned for
// anything an object holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/ObjectPool.h"
#include "engine/Physics.h"
#include "engine/World.h"

namespace {

struct Block {
  unsigned char* p;
  std::size_t size;
  unsigned char fill;
};

TEST(ObjectPool, LiveBlocksStayApartAndKeepTheirBytesThroughRandomUse) {
  // Sizes of real objects and around the class edges, the largest pooled
  // size and one past it (which the heap serves).
  const std::size_t sizes[] = {1, 15, 16, 17, 40, 200, 312, 1000, 2047, 2048, 2049, 5000};
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::mt19937 rng(seed);
    std::vector<Block> live;
    for (int step = 0; step < 4000; ++step) {
      if (!live.empty() && rng() % 3 == 0) {
        const size_t i = rng() % live.size();
        const Block b = live[i];
        for (std::size_t k = 0; k < b.size; ++k)
          ASSERT_EQ(b.p[k], b.fill) << "seed " << seed << " step " << step << ": a block of " << b.size << " was overwritten";
        engine::detail::PoolFree(b.p, b.size);
        live[i] = live.back();
        live.pop_back();
        continue;
      }
      const std::size_t size = sizes[rng() % std::size(sizes)];
      auto* p = static_cast<unsigned char*>(engine::detail::PoolAllocate(size));
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << "a block of " << size;
      const auto fill = static_cast<unsigned char>(rng());
      std::memset(p, fill, size);
      live.push_back({p, size, fill});
    }
    std::sort(live.begin(), live.end(), [](const Block& a, const Block& b) { return a.p < b.p; });
    for (size_t i = 1; i < live.size(); ++i)
      ASSERT_LE(live[i - 1].p + live[i - 1].size, live[i].p) << "seed " << seed << ": two live blocks overlap";
    for (const Block& b : live) engine::detail::PoolFree(b.p, b.size);
  }
}

TEST(ObjectPool, ObjectsOfOneTypeMadeInARowLieInARow) {
  // What the crowd's passes count on: copies made one after another sit at
  // one stride (unless the sanitizer build sends them all to the heap).
  if (!engine::detail::kPoolInUse) GTEST_SKIP() << "blocks come from the heap under the address sanitizer";
  engine::World world;
  engine::GameObject* holder = world.CreateObject("Holder");
  std::vector<std::uintptr_t> at;
  for (int i = 0; i < 8; ++i) at.push_back(reinterpret_cast<std::uintptr_t>(holder->AddComponent<engine::SphereCollider>()));
  int inStride = 0;
  for (size_t i = 2; i < at.size(); ++i) inStride += at[i] - at[i - 1] == at[1] - at[0] ? 1 : 0;
  // A slab may end inside the run; most steps keep the stride.
  EXPECT_GE(inStride, 5);
}

}  // namespace
