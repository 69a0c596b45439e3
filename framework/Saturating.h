#pragma once
// Coin and score sums stop at the ends of the range instead of wrapping: a
// wrapped balance would be saved and kept.
#include <algorithm>
#include <climits>

namespace Framework {

inline int SaturatingAdd(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

}  // namespace Framework
