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
// A collider with bodyContacts off has no contacts with colliders that have a
// rigid body: a crowd packed into one spot would otherwise make a contact of
// every pair of its members, which nothing reads.
//
// Walls: a rigid body with collideWithStatic set does not pass static solid
// colliders (non-trigger, no rigid body on their object or a parent). Its
// shape is the colliders on its own object, trigger or not, so a leader with
// only a trigger volume is stopped by that volume; the move is pushed back
// out along the wall, so motion along the wall goes on (it slides). A body
// pressed against a wall touches it: that pair counts as overlapping.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/ContactGrid.h"
#include "engine/Math.h"
#include "engine/Reflect.h"

namespace engine {

class World;
class Rigidbody;
class Collider;

// A collider's volume in world space, frozen at the moment it was taken.
struct ColliderShape {
  bool sphere = true;
  Vector3 c{0};  // centre
  float r = 0;   // sphere radius
  Vector3 axis[3] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};  // box axes
  Vector3 half{0};                                                          // box half sizes
};
ColliderShape ShapeOf(const Collider& c);
// The shortest move that takes `a`, shifted by `offset`, out of `b`; zero
// when they are apart or only touch.
Vector3 PushOut(const ColliderShape& a, const Vector3& offset, const ColliderShape& b);

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vector3 center{0};
  bool bodyContacts = true;  // see the top of this file

  Rigidbody* attachedRigidbody() const;
  // World-space bounds.
  virtual void Bounds(Vector3& min, Vector3& max) const = 0;
  static void Reflect(Fields<Collider>& f);
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  Vector3 worldCenter() const;
  float worldRadius() const;
  void Bounds(Vector3& min, Vector3& max) const override;
  static void Reflect(Fields<SphereCollider>& f);
};

class BoxCollider : public Collider {
 public:
  Vector3 size{1};
  void Bounds(Vector3& min, Vector3& max) const override;
  // Bounded as SphereCollider.radius: a huge box spans every cell of the
  // contact search.
  static void Reflect(Fields<BoxCollider>& f);
};

class Rigidbody : public Component {
 public:
  bool isKinematic = true;
  // Stopped by static solid colliders (see the top of this file). Off by
  // default: a crowd member must be free to run into a hazard.
  bool collideWithStatic = false;
  bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;

  // The body goes to `p` at the next physics step (or as far toward it as
  // walls let it, with collideWithStatic).
  void MovePosition(const Vector3& p) {
    target_ = p;
    hasTarget_ = true;
  }
  void FreezeAllRotations() { freezeRotationX = freezeRotationY = freezeRotationZ = true; }
  static void Reflect(Fields<Rigidbody>& f);

 private:
  friend class Physics;
  Vector3 target_{0};
  bool hasTarget_ = false;
};

bool Overlaps(const Collider& a, const Collider& b);

// A box's shape and bounds with what they were taken from.
struct BoxMemo {
  bool taken = false;
  std::uint64_t version = 0;  // the transform's world version it was taken at
  Matrix4 matrix{1};
  Vector3 center{0}, size{0};
  ColliderShape shape;
  Vector3 min{0}, max{0};
};

class Physics {
 public:
  explicit Physics(World& w) : world_(w) {}
  void Step(float dt);
  // A component is going away: its contacts end without further calls to it.
  void Forget(Component* c);
  size_t contactCount() const;

 private:
  void Deliver(Collider* self, Collider* other, bool enter);
  // Where a body that asked for `target` ends up against the walls.
  Vector3 Resolve(Rigidbody& rb, const Vector3& target);
  void RefreshLists();
  void DropForgotten();
  void FindPairs();
  // A pair keyed by the creation order of its colliders (lower first), so
  // contacts of one step are delivered in the same order on every run.
  struct Contact {
    std::uint64_t ida, idb;
    Collider* a;
    Collider* b;
    bool operator<(const Contact& o) const { return ida != o.ida ? ida < o.ida : idb < o.idb; }
    bool operator==(const Contact& o) const { return ida == o.ida && idb == o.idb; }
  };
  static Contact Key(Collider* a, Collider* b);
  World& world_;
  // Sorted, without repeats.
  std::vector<Contact> contacts_;
  // Destroyed colliders whose contacts go at the start of the next step: one
  // pass for a whole crowd instead of one per member.
  std::vector<const Component*> forgotten_;
  // The colliders and bodies of the world, taken again only when its objects
  // change; the rigid body found for each collider with it. A step reads
  // this of every collider; what only the few outside a crowd need is kept
  // apart, so a crowd's walk stays in a small array.
  struct Known {
    Collider* c;
    const SphereCollider* sphere;
    const BoxCollider* box;
    Rigidbody* body;
  };
  static constexpr size_t kNone = static_cast<size_t>(-1);
  struct KnownState {
    BoxMemo memo;
    // Its bounds at the last step it took part in, and its item in the
    // grid of standing colliders with the bounds it went in with.
    bool seen = false;
    Vector3 lastMin{0}, lastMax{0};
    size_t fixedItem = kNone;
    Vector3 fixedMin{0}, fixedMax{0};
  };
  std::vector<Known> known_, oldKnown_;
  std::vector<KnownState> state_, oldState_;
  std::vector<size_t> byPointer_;
  std::vector<Collider*> colliders_;
  std::vector<Rigidbody*> bodies_;
  std::uint64_t listsVersion_ = 0;
  bool listsTaken_ = false;
  // Kept across steps so a steady step reuses their storage.
  struct Entry {
    Collider* c;
    const GameObject* go;
    size_t known;  // its place in known_
    const SphereCollider* sphere;
    const BoxCollider* box;
    ColliderShape shape;
    Vector3 min, max;
    bool body, trigger;
    bool fixed;  // found through the grid of standing colliders
  };
  // A crowd member (a body collider with bodyContacts off): it only asks
  // the grids for colliders without a body, and nothing asks for it. Its
  // shape is apart from what the search reads of every member.
  struct Member {
    Vector3 min, max;
    Collider* c;
    const GameObject* go;
    std::uint32_t known;
    bool trigger;
  };
  struct Wall {
    Collider* c;
    ColliderShape shape;
    Vector3 min, max;
  };
  std::vector<Entry> live_;  // the colliders not in a crowd: the few the grids hold
  std::vector<Member> members_;
  std::vector<ColliderShape> memberShapes_;
  std::vector<Wall> walls_;
  std::vector<std::pair<Collider*, ColliderShape>> bodyShapes_;
  std::vector<size_t> nearWalls_;
  std::vector<std::pair<Collider*, Collider*>> touching_;
  std::vector<Contact> now_, found_, exits_, enters_;
  // found_ holds the pairs of the last step in the order they were found;
  // contacts_ is them sorted unless a removal has taken some out since.
  bool contactsAsFound_ = false;
  std::vector<GameObject*> deliverTargets_;
  std::vector<Component*> deliverComps_;
  // Colliders without a body that stand where they stood a step before go
  // into a grid kept across steps; it is built again only when one more
  // comes to rest. A kept item whose collider moved, or is off, is skipped.
  // The rest go into grids made every step: moving bodies, and moving
  // colliders without a body (all a crowd member can pair with there).
  ContactGrid fixed_, movingBodies_, movingStatics_;
  std::vector<std::uint64_t> fixedStep_;    // per kept item, the last step it was checked where it went in
  std::vector<size_t> fixedEntry_;          // per kept item, its entry in live_ in that step
  std::vector<size_t> movingBodyEntry_;     // per moving body item, its entry in live_
  std::vector<size_t> movingStaticEntry_;   // per moving item without a body, its entry in live_
  std::uint64_t step_ = 0;
};

}  // namespace engine
