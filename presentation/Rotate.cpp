#include "presentation/Rotate.h"

#include "engine/FieldCodecs.h"
#include "engine/World.h"

void Rotate::Reflect(engine::Fields<Rotate>& f) { f.Field("rotateSpeed", &Rotate::rotateSpeed); }

void Rotate::Start() { _rotate = engine::Vector3(0, 0, 1) * rotateSpeed; }

void Rotate::Update() {
  // Smoothed frame time, so a hitch does not jerk the prop.
  const engine::Vector3 step = _rotate * engine::Time::smoothDeltaTime();
  engine::Transform& t = transform();
  t.SetLocalRotation(t.localRotation() * engine::QuaternionFromEuler(step));
}
