/*
 * Pairs component types with the string names they are registered under. The names are literals,
 * independent of the C++ identifiers, so renaming a class leaves its registered name alone;
 * DirectionalLight is declared in SceneCamera.h.
 */
#include "engine/render/Registration.h"

#include "engine/Reflect.h"
#include "engine/render/Animator.h"
#include "engine/render/CharacterModel.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SceneCamera.h"
#include "engine/render/Text3D.h"

namespace engine::render {

void RegisterComponents() {
  RegisterComponent<Animator>("Animator");
  RegisterComponent<CharacterModel>("CharacterModel");
  RegisterComponent<MeshRenderer>("MeshRenderer");
  RegisterComponent<ParticleEmitter>("ParticleEmitter");
  RegisterComponent<SceneCamera>("SceneCamera");
  RegisterComponent<DirectionalLight>("DirectionalLight");
  RegisterComponent<Text3D>("Text3D");
}

}  // namespace engine::render
