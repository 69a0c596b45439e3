#include "digging/RuntimeCircleClipper.h"

CROWDIG_REGISTER_COMPONENT(RuntimeCircleClipper);
