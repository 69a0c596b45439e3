#include "framework/ShopManager.h"

namespace Framework {

CROWDIG_REGISTER_COMPONENT_NS(Framework, ShopManager);

}  // namespace Framework
