#include "digging/DigRender.h"

CROWDIG_REGISTER_COMPONENT(DigRender);
