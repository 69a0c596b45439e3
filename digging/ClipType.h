#pragma once
#include "engine/Reflect.h"

// What a cut does to a trunk's material.
enum class ClipType { Add = 0, Sub = 1 };

// Scenes may spell the value out ("Sub") instead of giving its number.
template <>
struct engine::EnumNames<ClipType> {
  static constexpr const char* names[] = {"Add", "Sub"};
};
