/*
 * Lists shader and colour as scene fields; the built engine material is left out.
 */
#include "digging/DigMaterial.h"

#include "engine/FieldCodecs.h"

void DigMaterial::Reflect(engine::Fields<DigMaterial>& f) {
  f.Field("shader", &DigMaterial::shader).Field("color", &DigMaterial::color);
}
