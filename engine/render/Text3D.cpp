#include "engine/render/Text3D.h"

namespace engine {

CROWDIG_REGISTER_COMPONENT(Text3D);

}  // namespace engine
