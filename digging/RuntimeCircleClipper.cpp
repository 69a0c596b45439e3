/*
 * Adds no scene fields beyond those that ReflectShape lists.
 */
#include "digging/RuntimeCircleClipper.h"

#include "engine/FieldCodecs.h"

void RuntimeCircleClipper::Reflect(engine::Fields<RuntimeCircleClipper>& f) { ReflectShape(f); }
