/*
 * Moves its object with the arrow keys, by a fixed step per frame whatever the frame rate.
 */
#include "presentation/DummyAI.h"

#include "engine/Input.h"
#include "engine/Reflect.h"
#include "engine/Transform.h"

void DummyAI::Update() {
  using engine::Input;
  using engine::Key;
  engine::Vector3 local(0);
  if (Input::GetKey(Key::Up)) local += engine::Vector3(0, 0, kStep);
  if (Input::GetKey(Key::Left)) local += engine::Vector3(-kStep, 0, 0);
  if (Input::GetKey(Key::Down)) local += engine::Vector3(0, 0, -kStep);
  if (Input::GetKey(Key::Right)) local += engine::Vector3(kStep, 0, 0);
  engine::Transform& t = transform();
  // The rotation turns the step into the parent's space, where localPosition is measured.
  t.SetLocalPosition(t.localPosition() + t.localRotation() * local);
}
