#pragma once
// Which shop tab an item belongs to.
#include <cstdint>

#include "engine/Reflect.h"

namespace Framework {

enum class ShopItemType : int32_t { ShopItemType1 = 0, ShopItemType2 = 1 };

}  // namespace Framework

template <>
struct engine::EnumNames<Framework::ShopItemType> {
  static constexpr const char* names[] = {"ShopItemType1", "ShopItemType2"};
};
