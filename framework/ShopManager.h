#pragma once
// The shop's manager. Only a placeholder for now so the game manager can look
// it up; the shop fills in its fields and behaviour.
#include "engine/Component.h"
#include "engine/Reflect.h"

namespace Framework {

class ShopManager : public engine::Component {};

}  // namespace Framework
