#include "engine/render/CharacterModel.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Transform.h"

namespace engine {

Matrix4 CharacterModel::RootMatrix() const {
  return glm::scale(transform().localToWorldMatrix(), Vector3(scale));
}

}  // namespace engine
