/*
 * Registers the marker component, which has no behaviour of its own.
 */
#include "presentation/EOLConfettiGroup.h"

#include "engine/Reflect.h"

CROWDIG_REGISTER_COMPONENT(EOLConfettiGroup);
