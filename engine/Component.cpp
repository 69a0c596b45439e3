#include "engine/Component.h"

#include "engine/World.h"

namespace engine {

Transform& Component::transform() const { return gameObject_->transform(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (gameObject_ && gameObject_->inWorld()) World::Current().ComponentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !IsPendingDestroy();
}

std::string Component::TypeName() const {
  if (const ComponentType* t = ComponentRegistry::Find(std::type_index(typeid(*this)))) return t->name;
  return detail::TypeNameOf(typeid(*this));
}

void Component::StartCoroutine(Routine routine) { World::Current().StartRoutine(this, std::move(routine)); }

void Component::StopAllCoroutines() { World::Current().StopRoutines(this); }

}  // namespace engine
