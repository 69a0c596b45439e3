#include "framework/LevelConfig.h"

namespace Framework {

CROWDIG_REGISTER_COMPONENT_NS(Framework, LevelConfig);

}  // namespace Framework
