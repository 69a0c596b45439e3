/*
 * Registers a character's scene fields and builds its root matrix.
 */
#include "engine/render/CharacterModel.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/FieldCodecs.h"
#include "engine/Transform.h"

namespace engine {

void CharacterModel::Reflect(Fields<CharacterModel>& f) {
  f.Field("color", &CharacterModel::color).Field("scale", &CharacterModel::scale);
}

Matrix4 CharacterModel::RootMatrix() const {
  // Multiplied on the right, so the character grows about its object's origin.
  return glm::scale(transform().localToWorldMatrix(), Vector3(scale));
}

}  // namespace engine
