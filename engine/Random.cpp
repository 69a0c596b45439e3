#include "engine/Random.h"

#include <chrono>

namespace engine {

// Seeded from the clock unless a run asks for a seed.
uint32_t Random::ClockSeed() { return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()); }

void Random::InitState(uint32_t seed) { Generator().seed(seed); }

float Random::value() { return static_cast<float>(Generator()() >> 8) / static_cast<float>((1u << 24) - 1); }

float Random::Range(float minInclusive, float maxInclusive) { return minInclusive + (maxInclusive - minInclusive) * value(); }

}  // namespace engine
