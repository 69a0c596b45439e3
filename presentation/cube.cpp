/*
 * Registers cube as a component and adds no behaviour to it.
 */
#include "presentation/cube.h"

#include "engine/Reflect.h"

CROWDIG_REGISTER_COMPONENT(cube);
