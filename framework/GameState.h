#pragma once
// The phase of play that the leader, the followers and the dig tool dispatch on.
#include <cstdint>

#include "engine/Reflect.h"

namespace Framework {

enum class GameState : std::int32_t {
  NotInGame = 0,  // before the start, and after a win or a fail
  InGame = 1,
  EOL = 2,  // past the finish, win not booked yet
};

}  // namespace Framework

template <>
struct engine::EnumNames<Framework::GameState> {
  static constexpr const char* names[] = {"NotInGame", "InGame", "EOL"};
};
