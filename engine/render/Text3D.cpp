/*
 * Registers the label's five editable properties with the reflection system, each under its
 * member's own name.
 */
#include "engine/render/Text3D.h"

#include "engine/FieldCodecs.h"

namespace engine {

void Text3D::Reflect(Fields<Text3D>& f) {
  f.Field("text", &Text3D::text)
      .Field("color", &Text3D::color)
      .Field("size", &Text3D::size)
      .Field("faceCamera", &Text3D::faceCamera)
      .Field("bold", &Text3D::bold);
}

}  // namespace engine
