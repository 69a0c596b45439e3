/*
 * Fills the ComponentRegistry with the core types, so the scene loader can turn an entry's "type"
 * string into a new component and its field table.
 */
#include "engine/Registration.h"

#include "engine/Joystick.h"
#include "engine/Physics.h"
#include "engine/Reflect.h"
#include "engine/UI.h"

namespace engine {

void RegisterComponents() {
  RegisterComponent<Joystick>("Joystick");
  RegisterComponent<SphereCollider>("SphereCollider");
  RegisterComponent<BoxCollider>("BoxCollider");
  RegisterComponent<Rigidbody>("Rigidbody");
  RegisterComponent<Canvas>("Canvas");
  RegisterComponent<UIRect>("UIRect");
  RegisterComponent<Text>("Text");
  // The only name here that differs from its class: scene entries say "Image", not "UIImage".
  RegisterComponent<UIImage>("Image");
  RegisterComponent<RawImage>("RawImage");
  RegisterComponent<Button>("Button");
  RegisterComponent<Slider>("Slider");
  RegisterComponent<ScrollRect>("ScrollRect");
}

}  // namespace engine
