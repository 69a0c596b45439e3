#pragma once
// Behaviour attached to a scene object.
//
// Lifecycle contract (what the engine calls, and when):
//   Awake        once, when the component is created: for a freshly loaded
//                scene, for every component of every active object before any
//                Start (lower ExecutionOrder first, then scene order); for a
//                copy or AddComponent, inside that call. Components of an
//                inactive object wait until it is first activated.
//   OnEnable     after Awake, and whenever the component or its object becomes
//                active again.
//   Start        once, before the component's first Update, at the start of
//                the first frame in which it is active and enabled. A copy made
//                during a pass is started on the next frame, never mid-pass.
//   FixedUpdate  every physics step (0.02 s of game time, from an accumulator,
//                at most World::kMaxFixedStepsPerFrame per frame), before the
//                step's trigger contacts.
//   OnTriggerEnter / OnTriggerExit
//                during a physics step, when a trigger volume starts or stops
//                overlapping another collider (see Physics.h).
//   Update       every frame, after the physics steps.
//   (routines)   timed routines resume after Update (WaitForSeconds, NextFrame)
//                or at the end of the frame (WaitForEndOfFrame).
//   LateUpdate   every frame, after routines.
//   OnDisable    when the component or its object is deactivated, and before
//                OnDestroy if it was enabled.
//   OnDestroy    once, when the object or component is swept after Destroy, or
//                when its scene is unloaded. Its routines end first.
// Inactive objects and disabled components get no Start, updates or contacts.
// An exception escaping any of these is logged at error level with the
// component and object path, and ends only that call.
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Object.h"

namespace engine {

class GameObject;
class Transform;
class Collider;

class Component : public Object {
 public:
  ~Component() override = default;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, and its object is active in the hierarchy.
  inline bool isActiveAndEnabled() const;

  // Registered type name ("GameManager"), or the C++ name when unregistered.
  std::string TypeName() const;
  // A small number per dynamic type, so lookups by type cost an index, not a
  // cast per component.
  int typeSlot() const { return typeSlot_ >= 0 ? typeSlot_ : (typeSlot_ = SlotOf(typeid(*this))); }

  // Starts a timed routine owned by this component. Runs it at once up to its
  // first wait; it ends when it returns, or when this component is destroyed.
  void StartCoroutine(Routine routine);
  void StopAllCoroutines();

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Scene checks beyond field types (limits, required links), run when a
  // scene file is validated, before anything of it runs. Fields are set and
  // references resolved; no moment has been called.
  virtual void CollectSceneProblems(std::vector<std::string>& /*problems*/) const {}

 private:
  friend class GameObject;
  friend class World;
  friend class SceneBuilder;
  static int SlotOf(const std::type_info& type);
  GameObject* gameObject_ = nullptr;
  mutable int typeSlot_ = -1;
  size_t passIndex_[3] = {};   // place in the world's FixedUpdate, Update and LateUpdate lists once awoken
  size_t typeIndex_ = 0;       // place in the world's list of its type while in the world
  bool listed_ = false;        // in that list
  size_t unstartedIndex_ = 0;  // place in its list of components waiting for Start
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and not yet balanced by OnDisable
  int executionOrder_ = 0;
  unsigned moments_ = ~0u;  // Moment bits of its type; all for an unregistered one
  // Its object's activeInHierarchy, kept here as the object keeps it (until
  // the hierarchy changes): every pass asks, and the answer then costs no
  // visit to the object's memory.
  mutable bool activeCached_ = false;
  mutable std::uint64_t activeEpoch_ = 0;
  int liveRoutines_ = 0;  // its entries in the world's routine list still running
};

}  // namespace engine

#include "engine/GameObject.h"

namespace engine {
// Asked of every component in every pass, so these are inline.
inline Transform& Component::transform() const { return gameObject_->transform(); }
inline bool Component::isActiveAndEnabled() const {
  if (!enabled_ || !gameObject_ || IsPendingDestroy()) return false;
  if (activeEpoch_ != GameObject::hierarchyEpoch()) {
    activeCached_ = gameObject_->activeInHierarchy();
    activeEpoch_ = GameObject::hierarchyEpoch();
  }
  return activeCached_;
}
template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
}  // namespace engine
