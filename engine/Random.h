#pragma once
// The engine's one random number generator. Game code draws from it and never
// seeds it; the runner and tests may, for reproducible runs.
#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  static void InitState(uint32_t seed);
  // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  // Inline: a crowd draws once per follower per step, mostly with constant
  // bounds, which turns the two divisions into multiplications.
  static int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Rejection sampling keeps the draw uniform and the same on every platform.
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    const uint32_t limit = UINT32_MAX - UINT32_MAX % span;
    uint32_t r;
    std::mt19937& gen = Generator();
    do r = static_cast<uint32_t>(gen());
    while (r >= limit);
    return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
  }
  // Float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  // Float in [0, 1].
  static float value();
  // Made on first use, so a draw during start-up never meets it unmade.
  static std::mt19937& Generator() {
    static std::mt19937 gen(ClockSeed());
    return gen;
  }

 private:
  static uint32_t ClockSeed();
};

}  // namespace engine
