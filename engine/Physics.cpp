#include "engine/Physics.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>

#include "engine/FieldCodecs.h"
#include "engine/World.h"

namespace engine {

void Collider::Reflect(Fields<Collider>& f) {
  f.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center).Field("bodyContacts", &Collider::bodyContacts);
}

void SphereCollider::Reflect(Fields<SphereCollider>& f) { f.Base<Collider>().Field("radius", &SphereCollider::radius).Range(0, 1000); }

void BoxCollider::Reflect(Fields<BoxCollider>& f) { f.Base<Collider>().Field("size", &BoxCollider::size).Range(0, 1000); }

void Rigidbody::Reflect(Fields<Rigidbody>& f) {
  f.Field("isKinematic", &Rigidbody::isKinematic)
      .Field("collideWithStatic", &Rigidbody::collideWithStatic)
      .Field("freezeRotationX", &Rigidbody::freezeRotationX)
      .Field("freezeRotationY", &Rigidbody::freezeRotationY)
      .Field("freezeRotationZ", &Rigidbody::freezeRotationZ);
}

Rigidbody* Collider::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(); }

// Spheres move with bodies, so their own matrix is mostly stale when asked.
Vector3 SphereCollider::worldCenter() const { return transform().TransformPointFromParent(center); }
float SphereCollider::worldRadius() const {
  const Vector3 s = glm::abs(transform().lossyScale());
  return radius * std::max({s.x, s.y, s.z});
}
void SphereCollider::Bounds(Vector3& min, Vector3& max) const {
  const Vector3 c = worldCenter();
  const float r = worldRadius();
  min = c - Vector3(r);
  max = c + Vector3(r);
}

namespace {
struct Obb {
  Vector3 c;
  Vector3 axis[3];
  Vector3 half;
};
Obb ObbOf(const BoxCollider& b, const Matrix4& m) {
  Obb o;
  o.c = Vector3(m * Vector4(b.center, 1));
  for (int i = 0; i < 3; ++i) {
    const Vector3 col(m[i]);
    const float len = glm::length(col);
    o.axis[i] = len > 0 ? col / len : Vector3(i == 0, i == 1, i == 2);
    o.half[i] = 0.5f * std::fabs(b.size[i]) * len;
  }
  return o;
}
Obb ObbOf(const BoxCollider& b) { return ObbOf(b, b.transform().localToWorldMatrix()); }
bool SphereObb(const Vector3& c, float r, const Obb& o) {
  const Vector3 d = c - o.c;
  Vector3 closest = o.c;
  for (int i = 0; i < 3; ++i) {
    const float t = std::clamp(glm::dot(d, o.axis[i]), -o.half[i], o.half[i]);
    closest += t * o.axis[i];
  }
  const Vector3 e = c - closest;
  return glm::dot(e, e) <= r * r;
}
// The 15 candidate separating axes of two boxes: each box's own three and
// the cross products of their edges.
void CandidateAxes(const Vector3 (&a)[3], const Vector3 (&b)[3], Vector3 (&axes)[15]) {
  int n = 0;
  for (int i = 0; i < 3; ++i) axes[n++] = a[i];
  for (int i = 0; i < 3; ++i) axes[n++] = b[i];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) axes[n++] = glm::cross(a[i], b[j]);
}
bool ObbObb(const Obb& a, const Obb& b) {
  const Vector3 t = b.c - a.c;
  Vector3 axes[15];
  CandidateAxes(a.axis, b.axis, axes);
  for (const Vector3& L : axes) {
    if (glm::dot(L, L) < 1e-10f) continue;
    float ra = 0, rb = 0;
    for (int i = 0; i < 3; ++i) {
      ra += a.half[i] * std::fabs(glm::dot(a.axis[i], L));
      rb += b.half[i] * std::fabs(glm::dot(b.axis[i], L));
    }
    if (std::fabs(glm::dot(t, L)) > ra + rb) return false;
  }
  return true;
}
// A box's world shape and the box back from a shape, field for field.
ColliderShape ShapeFromObb(const Obb& o) {
  ColliderShape s;
  s.sphere = false;
  s.c = o.c;
  for (int i = 0; i < 3; ++i) s.axis[i] = o.axis[i];
  s.half = o.half;
  return s;
}
Obb ObbFromShape(const ColliderShape& s) {
  Obb o;
  o.c = s.c;
  for (int i = 0; i < 3; ++i) o.axis[i] = s.axis[i];
  o.half = s.half;
  return o;
}
// The axis-aligned bounds of a box turned in the world.
void ObbBounds(const Obb& o, Vector3& min, Vector3& max) {
  Vector3 ext(0);
  for (int i = 0; i < 3; ++i) ext += glm::abs(o.axis[i]) * o.half[i];
  min = o.c - ext;
  max = o.c + ext;
}
void ShapeBounds(const ColliderShape& s, Vector3& min, Vector3& max) {
  if (!s.sphere) return ObbBounds(ObbFromShape(s), min, max);
  min = s.c - Vector3(s.r);
  max = s.c + Vector3(s.r);
}
// Two taken shapes; an unknown kind of collider touches nothing.
bool ShapesOverlap(const ColliderShape& a, bool aKnown, const ColliderShape& b, bool bKnown) {
  if (!aKnown || !bKnown) return false;
  if (a.sphere && b.sphere) {
    const Vector3 d = a.c - b.c;
    const float r = a.r + b.r;
    return glm::dot(d, d) <= r * r;
  }
  if (a.sphere) return SphereObb(a.c, a.r, ObbFromShape(b));
  if (b.sphere) return SphereObb(b.c, b.r, ObbFromShape(a));
  return ObbObb(ObbFromShape(a), ObbFromShape(b));
}
}  // namespace

ColliderShape ShapeOf(const Collider& c) {
  ColliderShape s;
  if (const auto* sc = detail::ComponentAs<const SphereCollider>(&c)) {
    s.c = sc->worldCenter();
    s.r = sc->worldRadius();
    return s;
  }
  if (const auto* bc = detail::ComponentAs<const BoxCollider>(&c)) return ShapeFromObb(ObbOf(*bc));
  return s;
}

namespace {
Vector3 PushSphereOutOfBox(const Vector3& c, float r, const ColliderShape& box) {
  const Vector3 d = c - box.c;
  Vector3 local;
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    local[i] = glm::dot(d, box.axis[i]);
    if (std::fabs(local[i]) > box.half[i]) inside = false;
  }
  if (!inside) {
    Vector3 closest = box.c;
    for (int i = 0; i < 3; ++i) closest += std::clamp(local[i], -box.half[i], box.half[i]) * box.axis[i];
    const Vector3 e = c - closest;
    const float dist2 = glm::dot(e, e);
    if (dist2 >= r * r) return Vector3(0);
    const float dist = std::sqrt(dist2);  // above 0: the centre is outside
    return e * ((r - dist) / dist);
  }
  // The centre is inside: out through the nearest face.
  int face = 0;
  float depth = std::numeric_limits<float>::max();
  for (int i = 0; i < 3; ++i) {
    const float di = box.half[i] - std::fabs(local[i]);
    if (di < depth) {
      depth = di;
      face = i;
    }
  }
  return box.axis[face] * ((local[face] < 0 ? -1.0f : 1.0f) * (depth + r));
}

Vector3 PushBoxOutOfBox(const ColliderShape& a, const ColliderShape& b) {
  // Separating axes again; the one of least overlap is the way out.
  const Vector3 t = b.c - a.c;
  Vector3 axes[15];
  CandidateAxes(a.axis, b.axis, axes);
  float least = std::numeric_limits<float>::max();
  Vector3 out(0);
  for (Vector3 L : axes) {
    // Near-parallel edges give no usable axis.
    if (glm::dot(L, L) < 1e-6f) continue;
    L = glm::normalize(L);
    float ra = 0, rb = 0;
    for (int i = 0; i < 3; ++i) {
      ra += a.half[i] * std::fabs(glm::dot(a.axis[i], L));
      rb += b.half[i] * std::fabs(glm::dot(b.axis[i], L));
    }
    const float along = glm::dot(t, L);
    const float overlap = ra + rb - std::fabs(along);
    if (overlap <= 0) return Vector3(0);
    if (overlap < least) {
      least = overlap;
      out = L * (along > 0 ? -overlap : overlap);
    }
  }
  return out;
}
}  // namespace

Vector3 PushOut(const ColliderShape& a, const Vector3& offset, const ColliderShape& b) {
  const Vector3 ac = a.c + offset;
  if (a.sphere && b.sphere) {
    const Vector3 d = ac - b.c;
    const float rr = a.r + b.r;
    const float dist2 = glm::dot(d, d);
    if (dist2 >= rr * rr) return Vector3(0);
    const float dist = std::sqrt(dist2);
    // Same centre: any way out is as short; sideways it is.
    const Vector3 n = dist > 1e-6f ? d / dist : Vector3(1, 0, 0);
    return n * (rr - dist);
  }
  if (a.sphere) return PushSphereOutOfBox(ac, a.r, b);
  if (b.sphere) {
    ColliderShape moved = a;
    moved.c = ac;
    return -PushSphereOutOfBox(b.c, b.r, moved);
  }
  ColliderShape moved = a;
  moved.c = ac;
  return PushBoxOutOfBox(moved, b);
}

void BoxCollider::Bounds(Vector3& min, Vector3& max) const { ObbBounds(ObbOf(*this), min, max); }

bool Overlaps(const Collider& a, const Collider& b) {
  auto known = [](const Collider& c) {
    return detail::ComponentAs<const SphereCollider>(&c) || detail::ComponentAs<const BoxCollider>(&c);
  };
  return ShapesOverlap(ShapeOf(a), known(a), ShapeOf(b), known(b));
}

namespace {
// Grid cells about this wide: a follower or a pickup is about a unit across,
// the runway a few.
constexpr float kGridCell = 2.0f;
}  // namespace

Physics::Contact Physics::Key(Collider* a, Collider* b) {
  const std::uint64_t ia = a->instanceId(), ib = b->instanceId();
  return ia < ib ? Contact{ia, ib, a, b} : Contact{ib, ia, b, a};
}

size_t Physics::contactCount() const {
  if (forgotten_.empty()) return contacts_.size();
  size_t n = 0;
  for (const Contact& p : contacts_)
    if (std::find(forgotten_.begin(), forgotten_.end(), p.a) == forgotten_.end() &&
        std::find(forgotten_.begin(), forgotten_.end(), p.b) == forgotten_.end())
      ++n;
  return n;
}

void Physics::Deliver(Collider* self, Collider* other, bool enter) {
  std::vector<GameObject*>& targets = deliverTargets_;
  targets.assign(1, &self->gameObject());
  if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != &self->gameObject()) targets.push_back(&rb->gameObject());
  for (GameObject* g : targets) {
    // Copy: a handler may add components.
    std::vector<Component*>& comps = deliverComps_;
    comps.clear();
    for (const auto& c : g->components()) comps.push_back(c.get());
    for (Component* c : comps) {
      if (!c->isActiveAndEnabled() || detail::ComponentAs<Collider>(c)) continue;
      if (enter) world_.Guard(c, "OnTriggerEnter", [&] { c->OnTriggerEnter(*other); });
      else world_.Guard(c, "OnTriggerExit", [&] { c->OnTriggerExit(*other); });
      if (other->IsPendingDestroy() || other->IsDestroyed()) return;
    }
  }
}

void Physics::RefreshLists() {
  // Which colliders and bodies exist and where their bodies are changes only
  // with the world's objects; a steady step walks no tree.
  if (listsTaken_ && listsVersion_ == world_.structureVersion()) return;
  listsTaken_ = true;
  listsVersion_ = world_.structureVersion();
  world_.FindObjectsOfType(colliders_);
  world_.FindObjectsOfType(bodies_);
  // What was kept per collider (a box's shape, its place among the standing
  // ones) stays with it. A new collider at a destroyed one's address takes
  // that over harmlessly: both are checked against its own matrix and bounds.
  oldKnown_.swap(known_);
  oldState_.swap(state_);
  byPointer_.resize(oldKnown_.size());
  for (size_t i = 0; i < byPointer_.size(); ++i) byPointer_[i] = i;
  const std::less<const Collider*> before;
  std::sort(byPointer_.begin(), byPointer_.end(), [&](size_t x, size_t y) { return before(oldKnown_[x].c, oldKnown_[y].c); });
  known_.clear();
  state_.clear();
  for (Collider* c : colliders_) {
    known_.push_back({c, detail::ComponentAs<const SphereCollider>(c), detail::ComponentAs<const BoxCollider>(c), c->attachedRigidbody()});
    const auto it = std::lower_bound(byPointer_.begin(), byPointer_.end(), c, [&](size_t x, const Collider* p) { return before(oldKnown_[x].c, p); });
    if (it != byPointer_.end() && oldKnown_[*it].c == c) state_.push_back(oldState_[*it]);
    else state_.emplace_back();
  }
}

void Physics::DropForgotten() {
  if (forgotten_.empty()) return;
  std::sort(forgotten_.begin(), forgotten_.end());
  auto gone = [&](const Component* c) { return std::binary_search(forgotten_.begin(), forgotten_.end(), c); };
  const size_t had = contacts_.size();
  contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(), [&](const Contact& p) { return gone(p.a) || gone(p.b); }),
                  contacts_.end());
  if (contacts_.size() != had) contactsAsFound_ = false;
  forgotten_.clear();
}

namespace {
// A crowd's components lie all over the heap and a step reads a few bytes
// of each: asking for them some items ahead hides most of the wait.
constexpr size_t kAhead = 8;
void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
  __builtin_prefetch(static_cast<const char*>(p) + 64);
#else
  (void)p;
#endif
}

// Boxes and the rest, out of line: TakeShape keeps only the sphere path inline.
[[gnu::noinline]] void TakeOtherShape(const BoxCollider* box, const Collider& c, BoxMemo& memo, ColliderShape& shape, Vector3& min, Vector3& max) {
  if (box) {
    // Most boxes stand still: the same matrix and size give the same shape.
    // An unchanged world version needs no look at the matrix.
    const Transform& t = box->transform();
    const std::uint64_t version = t.worldVersion();
    const bool same = memo.taken && box->center == memo.center && box->size == memo.size;
    if (same && version == memo.version) {
      shape = memo.shape;
      min = memo.min;
      max = memo.max;
      return;
    }
    const Matrix4 m = t.localToWorldMatrix();
    memo.version = version;
    if (!same || m != memo.matrix) {
      const Obb o = ObbOf(*box, m);
      memo.shape = ShapeFromObb(o);
      ObbBounds(o, memo.min, memo.max);
      memo.matrix = m;
      memo.center = box->center;
      memo.size = box->size;
      memo.taken = true;
    }
    shape = memo.shape;
    min = memo.min;
    max = memo.max;
    return;
  }
  shape = ShapeOf(c);
  c.Bounds(min, max);
}

// Inline for the spheres, which a crowd member nearly always is.
inline void TakeShape(const SphereCollider* sphere, const BoxCollider* box, const Collider& c, BoxMemo& memo, ColliderShape& shape, Vector3& min,
                      Vector3& max) {
  if (!sphere) {
    TakeOtherShape(box, c, memo, shape, min, max);
    return;
  }
  // Only what a sphere uses: the shape may be kept from another kind.
  shape.sphere = true;
  shape.c = sphere->worldCenter();
  shape.r = sphere->worldRadius();
  min = shape.c - Vector3(shape.r);
  max = shape.c + Vector3(shape.r);
}

}  // namespace

void Physics::FindPairs() {
  // Only pairs with a body can touch, so only bodies ask the grids; the grids
  // hold everything but the crowd, whose members never pair with each other.
  ++step_;
  bool settled = false;
  for (size_t i = 0; i < live_.size(); ++i) {
    Entry& e = live_[i];
    KnownState& k = state_[e.known];
    const bool still = k.seen && e.min == k.lastMin && e.max == k.lastMax;
    k.seen = true;
    k.lastMin = e.min;
    k.lastMax = e.max;
    if (e.body) continue;
    if (k.fixedItem != kNone) {
      if (e.min == k.fixedMin && e.max == k.fixedMax) {
        e.fixed = true;
        fixedStep_[k.fixedItem] = step_;
        fixedEntry_[k.fixedItem] = i;
        continue;
      }
      // Moved: its old item is skipped until the next build.
      k.fixedItem = kNone;
    }
    if (still) settled = true;
  }
  if (settled) {
    // Every collider without a body goes in; one that still moves leaves
    // again at its next step, at the cost of a test.
    for (KnownState& k : state_) k.fixedItem = kNone;
    fixed_.Clear();
    fixedEntry_.clear();
    for (size_t i = 0; i < live_.size(); ++i) {
      Entry& e = live_[i];
      if (e.body) continue;
      KnownState& k = state_[e.known];
      k.fixedItem = fixed_.Add(e.min, e.max);
      k.fixedMin = e.min;
      k.fixedMax = e.max;
      e.fixed = true;
      fixedEntry_.push_back(i);
    }
    fixedStep_.assign(fixedEntry_.size(), step_);
    fixed_.Build(kGridCell);
  }
  movingBodies_.Clear();
  movingStatics_.Clear();
  movingBodyEntry_.clear();
  movingStaticEntry_.clear();
  for (size_t i = 0; i < live_.size(); ++i) {
    const Entry& e = live_[i];
    if (e.fixed) continue;
    (e.body ? movingBodies_ : movingStatics_).Add(e.min, e.max);
    (e.body ? movingBodyEntry_ : movingStaticEntry_).push_back(i);
  }
  movingBodies_.Build(kGridCell);
  movingStatics_.Build(kGridCell);
  const bool movingStatics = movingStatics_.size() > 0;

  for (size_t i = 0; i < live_.size(); ++i) {
    const Entry& a = live_[i];
    if (!a.body) continue;
    auto pair = [&](size_t j) {
      const Entry& b = live_[j];
      if (!(a.trigger || b.trigger) || a.go == b.go) return;
      if (!ShapesOverlap(a.shape, a.sphere || a.box, b.shape, b.sphere || b.box)) return;
      now_.push_back(Key(a.c, b.c));
    };
    fixed_.Query(a.min, a.max, [&](size_t g) {
      if (fixedStep_[g] == step_) pair(fixedEntry_[g]);
    });
    if (movingStatics) movingStatics_.Query(a.min, a.max, [&](size_t g) { pair(movingStaticEntry_[g]); });
    // Two bodies pair once, from the earlier.
    movingBodies_.Query(a.min, a.max, [&](size_t g) {
      if (movingBodyEntry_[g] > i) pair(movingBodyEntry_[g]);
    });
  }
  for (size_t i = 0; i < members_.size(); ++i) {
    const Member& a = members_[i];
    const Known& ka = known_[a.known];
    auto pair = [&](size_t j) {
      const Entry& b = live_[j];
      if (!(a.trigger || b.trigger) || a.go == b.go) return;
      if (!ShapesOverlap(memberShapes_[i], ka.sphere || ka.box, b.shape, b.sphere || b.box)) return;
      now_.push_back(Key(a.c, b.c));
    };
    fixed_.Query(a.min, a.max, [&](size_t g) {
      if (fixedStep_[g] == step_) pair(fixedEntry_[g]);
    });
    if (movingStatics) movingStatics_.Query(a.min, a.max, [&](size_t g) { pair(movingStaticEntry_[g]); });
  }
}

void Physics::Step(float) {
  DropForgotten();
  RefreshLists();
  // One walk over the colliders serves the walls and the contacts. Only body
  // colliders move with the bodies, so the others' shapes taken here hold
  // after the moves; the bodies' are taken after them.
  live_.clear();
  members_.clear();
  walls_.clear();
  touching_.clear();
  for (size_t ki = 0; ki < known_.size(); ++ki) {
    if (ki + kAhead < known_.size()) Prefetch(known_[ki + kAhead].c);
    const Known& k = known_[ki];
    Collider* c = k.c;
    if (!c->isActiveAndEnabled()) continue;
    // A body on its way out no longer carries its colliders.
    const bool body = k.body && (!k.body->IsPendingDestroy() || c->attachedRigidbody());
    if (body && !c->bodyContacts) {
      members_.push_back({Vector3(0), Vector3(0), c, &c->gameObject(), static_cast<std::uint32_t>(ki), c->isTrigger});
      continue;
    }
    Entry e{c, &c->gameObject(), ki, k.sphere, k.box, {}, {}, {}, body, c->isTrigger, false};
    if (!body) TakeShape(k.sphere, k.box, *c, state_[ki].memo, e.shape, e.min, e.max);
    live_.push_back(e);
    if (body || c->isTrigger) continue;
    walls_.push_back({c, e.shape, e.min, e.max});
  }

  // Requested moves first, so contacts are measured at the new positions.
  for (size_t i = 0; i < bodies_.size(); ++i) {
    if (i + kAhead < bodies_.size()) Prefetch(bodies_[i + kAhead]);
    Rigidbody* rb = bodies_[i];
    if (!rb->hasTarget_) continue;
    rb->hasTarget_ = false;
    if (!rb->isActiveAndEnabled()) continue;
    const Vector3 to = rb->collideWithStatic && !walls_.empty() ? Resolve(*rb, rb->target_) : rb->target_;
    rb->transform().SetPosition(to);
  }
  for (Entry& e : live_)
    if (e.body) TakeShape(e.sphere, e.box, *e.c, state_[e.known].memo, e.shape, e.min, e.max);
  memberShapes_.resize(members_.size());
  for (size_t i = 0; i < members_.size(); ++i) {
    if (i + kAhead < members_.size()) Prefetch(&members_[i + kAhead].go->transform());
    Member& m = members_[i];
    const Known& k = known_[m.known];
    TakeShape(k.sphere, k.box, *m.c, state_[m.known].memo, memberShapes_[i], m.min, m.max);
  }

  now_.clear();
  FindPairs();
  // Pushed out to just touching, a body may measure a hair apart; it is still
  // against the wall.
  for (const auto& [body, wall] : touching_)
    if (body->isTrigger) now_.push_back(Key(body, wall));
  // Most steps find what the step before found, in the same order: then the
  // contacts stand as they are.
  if (contactsAsFound_ && now_ == found_) return;
  found_ = now_;
  contactsAsFound_ = true;
  std::sort(now_.begin(), now_.end());
  now_.erase(std::unique(now_.begin(), now_.end()), now_.end());
  exits_.clear();
  enters_.clear();
  std::set_difference(contacts_.begin(), contacts_.end(), now_.begin(), now_.end(), std::back_inserter(exits_));
  std::set_difference(now_.begin(), now_.end(), contacts_.begin(), contacts_.end(), std::back_inserter(enters_));
  contacts_.swap(now_);
  for (const Contact& p : exits_) {
    Collider* a = p.a;
    Collider* b = p.b;
    if (a->isActiveAndEnabled() || !a->IsPendingDestroy()) Deliver(a, b, false);
    if (b->isActiveAndEnabled() || !b->IsPendingDestroy()) Deliver(b, a, false);
  }
  for (const Contact& p : enters_) {
    Collider* a = p.a;
    Collider* b = p.b;
    if (a->IsPendingDestroy() || b->IsPendingDestroy()) continue;
    Deliver(a, b, true);
    if (a->IsPendingDestroy() || b->IsPendingDestroy()) continue;
    Deliver(b, a, true);
  }
}

Vector3 Physics::Resolve(Rigidbody& rb, const Vector3& target) {
  const Vector3 from = rb.transform().position();
  bodyShapes_.clear();
  for (const auto& comp : rb.gameObject().components()) {
    auto* c = detail::ComponentAs<Collider>(comp.get());
    if (c && c->enabled()) bodyShapes_.emplace_back(c, ShapeOf(*c));
  }
  // A body without a shape has nothing to stop.
  if (bodyShapes_.empty()) return target;
  const Vector3 move = target - from;
  // Only walls near the whole move are tried.
  Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  float thinnest = std::numeric_limits<float>::max();
  for (const auto& entry : bodyShapes_) {
    const ColliderShape& shape = entry.second;
    Vector3 mn, mx;
    ShapeBounds(shape, mn, mx);
    lo = glm::min(lo, glm::min(mn, mn + move));
    hi = glm::max(hi, glm::max(mx, mx + move));
    thinnest = std::min(thinnest, shape.sphere ? shape.r : std::min({shape.half.x, shape.half.y, shape.half.z}));
  }
  nearWalls_.clear();
  for (size_t i = 0; i < walls_.size(); ++i) {
    const Wall& w = walls_[i];
    if (w.min.x > hi.x || w.max.x < lo.x || w.min.y > hi.y || w.max.y < lo.y || w.min.z > hi.z || w.max.z < lo.z) continue;
    nearWalls_.push_back(i);
  }
  if (nearWalls_.empty()) return target;
  // Steps no longer than half the thinnest shape, so a fast move cannot pass
  // through a thin wall.
  const float stride = std::max(0.5f * thinnest, 1e-3f);
  const int steps = std::clamp(static_cast<int>(std::ceil(glm::length(move) / stride)), 1, 32);
  Vector3 offset(0);
  for (int i = 0; i < steps; ++i) {
    offset += move / static_cast<float>(steps);
    // In a corner, leaving one wall may press into the other: a few rounds.
    for (int round = 0; round < 4; ++round) {
      bool pushed = false;
      for (const auto& [c, shape] : bodyShapes_)
        for (size_t wi : nearWalls_) {
          const Vector3 push = PushOut(shape, offset, walls_[wi].shape);
          if (push == Vector3(0)) continue;
          offset += push;
          pushed = true;
          if (std::find(touching_.begin(), touching_.end(), std::make_pair(c, walls_[wi].c)) == touching_.end())
            touching_.emplace_back(c, walls_[wi].c);
        }
      if (!pushed) break;
    }
  }
  return from + offset;
}

void Physics::Forget(Component* c) {
  // Only colliders are in contacts.
  if (contacts_.empty() || !detail::ComponentAs<Collider>(c)) return;
  forgotten_.push_back(c);
}

}  // namespace engine
