#pragma once
// Trigger physics: sphere and box volumes, rigid bodies that move to a
// requested position each step, and enter/exit contacts.
//
// A pair of colliders is in contact while their volumes overlap, at least one
// of them is a trigger and at least one has a rigid body (on its object or a
// parent). OnTriggerEnter/OnTriggerExit go to every component of both
// colliders' objects, and of their rigid bodies' objects when those differ:
// exactly one enter and one exit per crossing. A collider that is disabled,
// deactivated or destroyed while in contact gets its exit in the next step.
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Reflect.h"

namespace engine {

class World;
class Rigidbody;

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vector3 center{0};

  Rigidbody* attachedRigidbody() const;
  // World-space bounds.
  virtual void Bounds(Vector3& min, Vector3& max) const = 0;
  static void Reflect(Fields<Collider>& f) { f.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center); }
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  Vector3 worldCenter() const;
  float worldRadius() const;
  void Bounds(Vector3& min, Vector3& max) const override;
  static void Reflect(Fields<SphereCollider>& f) { f.Base<Collider>().Field("radius", &SphereCollider::radius); }
};

class BoxCollider : public Collider {
 public:
  Vector3 size{1};
  void Bounds(Vector3& min, Vector3& max) const override;
  static void Reflect(Fields<BoxCollider>& f) { f.Base<Collider>().Field("size", &BoxCollider::size); }
};

class Rigidbody : public Component {
 public:
  bool isKinematic = true;
  bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;

  // The body goes to `p` at the next physics step.
  void MovePosition(const Vector3& p) {
    target_ = p;
    hasTarget_ = true;
  }
  void FreezeAllRotations() { freezeRotationX = freezeRotationY = freezeRotationZ = true; }
  static void Reflect(Fields<Rigidbody>& f) {
    f.Field("isKinematic", &Rigidbody::isKinematic)
        .Field("freezeRotationX", &Rigidbody::freezeRotationX)
        .Field("freezeRotationY", &Rigidbody::freezeRotationY)
        .Field("freezeRotationZ", &Rigidbody::freezeRotationZ);
  }

 private:
  friend class Physics;
  Vector3 target_{0};
  bool hasTarget_ = false;
};

bool Overlaps(const Collider& a, const Collider& b);

class Physics {
 public:
  explicit Physics(World& w) : world_(w) {}
  void Step(float dt);
  // A component is going away: its contacts end without further calls to it.
  void Forget(Component* c);
  size_t contactCount() const { return contacts_.size(); }

 private:
  void Deliver(Collider* self, Collider* other, bool enter);
  // Pairs in creation order of their colliders, so contacts of one step are
  // delivered in the same order on every run.
  struct ByCreation {
    bool operator()(const std::pair<Collider*, Collider*>& a, const std::pair<Collider*, Collider*>& b) const {
      const auto ka = std::make_pair(a.first->instanceId(), a.second->instanceId());
      const auto kb = std::make_pair(b.first->instanceId(), b.second->instanceId());
      return ka < kb;
    }
  };
  using ContactSet = std::set<std::pair<Collider*, Collider*>, ByCreation>;
  World& world_;
  ContactSet contacts_;
};

}  // namespace engine
