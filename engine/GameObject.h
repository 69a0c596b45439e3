#pragma once
// A scene object: name, tag, active flag, a transform in the object tree and
// an ordered list of components. Objects are created and owned by the World.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Object.h"
#include "engine/Transform.h"

namespace engine {

class Component;
class World;

namespace detail {
// Whether a component of each dynamic type is a T, and where its T part sits:
// one dynamic_cast per type, then an index by the component's type slot.
template <class T>
struct CastTable {
  struct Row {
    signed char known = -1;  // -1 not asked yet, 0 not a T, 1 a T
    std::ptrdiff_t offset = 0;
  };
  static inline std::vector<Row> rows;
};
template <class T, class C>
T* ComponentAs(C* c) {
  if constexpr (std::is_same_v<T, C>) {
    return c;
  } else {
    const size_t slot = static_cast<size_t>(c->typeSlot());
    auto& rows = CastTable<T>::rows;
    if (slot >= rows.size()) rows.resize(slot + 1);
    auto& row = rows[slot];
    if (row.known < 0) {
      T* t = dynamic_cast<T*>(c);
      row.known = t ? 1 : 0;
      row.offset = t ? static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(t) - reinterpret_cast<std::uintptr_t>(c)) : 0;
    }
    return row.known ? reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(c) + static_cast<std::uintptr_t>(row.offset)) : nullptr;
  }
}
}  // namespace detail

class GameObject : public Object {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(const std::string& t) const { return tag_ == t; }

  bool activeSelf() const { return activeSelf_; }
  // Cached until anything is shown, hidden or moved in the tree.
  bool activeInHierarchy() const { return activeEpoch_ == hierarchyEpoch_ ? activeCached_ : RefreshActiveInHierarchy(); }
  // Shows or hides the object and its subtree; delivers OnEnable/OnDisable.
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  // "Canvas/MainView/PlayButton": names from the scene root down.
  std::string Path() const;

  // Adds a component; it is awoken at once when the object is active (and the
  // object lives in the world), otherwise when the object is first activated.
  template <class T>
  T* AddComponent() {
    auto c = std::make_unique<T>();
    T* raw = c.get();
    AddComponentOwned(std::move(c));
    return raw;
  }
  Component* AddComponentOwned(std::unique_ptr<Component> c);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = detail::ComponentAs<T>(c.get()); t && !IsComponentPending(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    AppendComponents<T>(out);
    return out;
  }
  // Own object first, then descendants depth-first in child order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children())
      if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->transform_.parent() ? &g->transform_.parent()->gameObject() : nullptr)
      if (T* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Scene the object belongs to (index in the scene list); -1 once it was
  // marked to survive scene loads.
  int sceneIndex() const { return sceneIndex_; }
  bool inWorld() const { return world_ != nullptr; }

 private:
  friend class World;
  friend class Transform;
  friend class SceneBuilder;
  static bool IsComponentPending(const Component* c);
  template <class T>
  void AppendComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
      if (auto* t = detail::ComponentAs<T>(c.get()); t && !IsComponentPending(c.get())) out.push_back(t);
  }
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    AppendComponents<T>(out);
    for (Transform* child : transform_.children()) child->gameObject().CollectInChildren<T>(out, includeInactive);
  }
  void OnHierarchyChanged();
  bool RefreshActiveInHierarchy() const;
  // Bumped by every change that can flip an object's activeInHierarchy.
  static void HierarchyChanged() { ++hierarchyEpoch_; }
  static inline std::uint64_t hierarchyEpoch_ = 1;
 public:
  // Read by World::structureVersion.
  static std::uint64_t hierarchyEpoch() { return hierarchyEpoch_; }
 private:

  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  World* world_ = nullptr;
  int sceneIndex_ = 0;
  bool everActive_ = false;  // activation state last delivered to components
  mutable bool activeCached_ = false;
  mutable std::uint64_t activeEpoch_ = 0;  // the hierarchy epoch activeCached_ was taken in
};

}  // namespace engine
