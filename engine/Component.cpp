/*
 * Passes a component's enable changes and routines on to the current World, and looks up its type
 * name and slot number.
 */
#include "engine/Component.h"

#include "engine/World.h"

namespace engine {

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Outside the world only the flag changes; nobody is notified.
  if (gameObject_ && gameObject_->inWorld()) World::Current().ComponentEnabledChanged(this);
}

std::string Component::TypeName() const {
  if (const ComponentType* t = ComponentRegistry::Find(std::type_index(typeid(*this)))) return t->name;
  return detail::TypeNameOf(typeid(*this));
}

int Component::SlotOf(const std::type_info& type) {
  // Filled once per dynamic type; a game has a few dozen.
  static std::vector<const std::type_info*> slots;
  // A linear search is enough because typeSlot() caches the answer per component. Entries are only
  // appended, so a slot number handed out stays valid.
  for (size_t i = 0; i < slots.size(); ++i)
    if (*slots[i] == type) return static_cast<int>(i);
  slots.push_back(&type);
  return static_cast<int>(slots.size() - 1);
}

void Component::StartCoroutine(Routine routine) { World::Current().StartRoutine(this, std::move(routine)); }

void Component::StopAllCoroutines() { World::Current().StopRoutines(this); }

}  // namespace engine
