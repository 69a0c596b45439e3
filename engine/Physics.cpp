#include "engine/Physics.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "engine/World.h"

namespace engine {

Rigidbody* Collider::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(); }

Vector3 SphereCollider::worldCenter() const { return transform().TransformPoint(center); }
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
Obb ObbOf(const BoxCollider& b) {
  const Matrix4 m = b.transform().localToWorldMatrix();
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
}  // namespace

ColliderShape ShapeOf(const Collider& c) {
  ColliderShape s;
  if (const auto* sc = detail::ComponentAs<const SphereCollider>(&c)) {
    s.c = sc->worldCenter();
    s.r = sc->worldRadius();
    return s;
  }
  if (const auto* bc = detail::ComponentAs<const BoxCollider>(&c)) {
    const Obb o = ObbOf(*bc);
    s.sphere = false;
    s.c = o.c;
    for (int i = 0; i < 3; ++i) s.axis[i] = o.axis[i];
    s.half = o.half;
  }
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

void BoxCollider::Bounds(Vector3& min, Vector3& max) const {
  const Obb o = ObbOf(*this);
  Vector3 ext(0);
  for (int i = 0; i < 3; ++i) ext += glm::abs(o.axis[i]) * o.half[i];
  min = o.c - ext;
  max = o.c + ext;
}

bool Overlaps(const Collider& a, const Collider& b) {
  const auto* sa = detail::ComponentAs<const SphereCollider>(&a);
  const auto* sb = detail::ComponentAs<const SphereCollider>(&b);
  const auto* ba = detail::ComponentAs<const BoxCollider>(&a);
  const auto* bb = detail::ComponentAs<const BoxCollider>(&b);
  if (sa && sb) {
    const Vector3 d = sa->worldCenter() - sb->worldCenter();
    const float r = sa->worldRadius() + sb->worldRadius();
    return glm::dot(d, d) <= r * r;
  }
  if (sa && bb) return SphereObb(sa->worldCenter(), sa->worldRadius(), ObbOf(*bb));
  if (ba && sb) return SphereObb(sb->worldCenter(), sb->worldRadius(), ObbOf(*ba));
  if (ba && bb) return ObbObb(ObbOf(*ba), ObbOf(*bb));
  return false;
}

void Physics::Deliver(Collider* self, Collider* other, bool enter) {
  std::vector<GameObject*> targets{&self->gameObject()};
  if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != &self->gameObject()) targets.push_back(&rb->gameObject());
  for (GameObject* g : targets) {
    // Copy: a handler may add components.
    std::vector<Component*> comps;
    for (const auto& c : g->components()) comps.push_back(c.get());
    for (Component* c : comps) {
      if (!c->isActiveAndEnabled() || detail::ComponentAs<Collider>(c)) continue;
      if (enter) world_.Guard(c, "OnTriggerEnter", [&] { c->OnTriggerEnter(*other); });
      else world_.Guard(c, "OnTriggerExit", [&] { c->OnTriggerExit(*other); });
      if (other->IsPendingDestroy() || other->IsDestroyed()) return;
    }
  }
}

void Physics::Step(float) {
  // One walk over the colliders serves the walls and the contacts; their
  // bounds are taken after the moves.
  live_.clear();
  walls_.clear();
  touching_.clear();
  world_.FindObjectsOfType(colliders_);
  for (Collider* c : colliders_) {
    if (!c->isActiveAndEnabled()) continue;
    const bool body = c->attachedRigidbody() != nullptr;
    live_.push_back({c, {}, {}, body});
    if (body || c->isTrigger) continue;
    Wall w{c, ShapeOf(*c), {}, {}};
    c->Bounds(w.min, w.max);
    walls_.push_back(w);
  }

  // Requested moves first, so contacts are measured at the new positions.
  world_.FindObjectsOfType(bodies_);
  for (Rigidbody* rb : bodies_) {
    if (!rb->hasTarget_) continue;
    rb->hasTarget_ = false;
    if (!rb->isActiveAndEnabled()) continue;
    rb->transform().SetPosition(rb->collideWithStatic && !walls_.empty() ? Resolve(*rb, rb->target_) : rb->target_);
  }

  for (Entry& e : live_) e.c->Bounds(e.min, e.max);
  // Sort and sweep along x keeps the pair tests near-linear for a spread-out track.
  std::sort(live_.begin(), live_.end(), [](const Entry& a, const Entry& b) {
    return a.min.x != b.min.x ? a.min.x < b.min.x : a.c->instanceId() < b.c->instanceId();
  });
  auto key = [](Collider* a, Collider* b) { return a->instanceId() < b->instanceId() ? std::make_pair(a, b) : std::make_pair(b, a); };
  std::vector<Contact>& now = now_;
  now.clear();
  // Bodies without body contacts never pair with each other: from one of
  // them the sweep jumps over the rest, so a packed crowd costs its pairs
  // with everything else, not with itself.
  const size_t n = live_.size();
  auto crowd = [](const Entry& e) { return e.body && !e.c->bodyContacts; };
  nextOther_.resize(n + 1);
  nextOther_[n] = n;
  for (size_t k = n; k-- > 0;) nextOther_[k] = crowd(live_[k]) ? nextOther_[k + 1] : k;
  for (size_t i = 0; i < n; ++i) {
    const bool fromCrowd = crowd(live_[i]);
    for (size_t j = fromCrowd ? nextOther_[i + 1] : i + 1; j < n && live_[j].min.x <= live_[i].max.x;
         j = fromCrowd ? nextOther_[j + 1] : j + 1) {
      const Entry& a = live_[i];
      const Entry& b = live_[j];
      if (!(a.c->isTrigger || b.c->isTrigger) || !(a.body || b.body)) continue;
      if (a.body && b.body && !(a.c->bodyContacts && b.c->bodyContacts)) continue;
      if (&a.c->gameObject() == &b.c->gameObject()) continue;
      if (a.min.y > b.max.y || b.min.y > a.max.y || a.min.z > b.max.z || b.min.z > a.max.z) continue;
      if (!Overlaps(*a.c, *b.c)) continue;
      now.push_back(key(a.c, b.c));
    }
  }
  // Pushed out to just touching, a body may measure a hair apart; it is still
  // against the wall.
  for (const auto& [body, wall] : touching_)
    if (body->isTrigger) now.push_back(key(body, wall));
  const ByCreation less;
  std::sort(now.begin(), now.end(), less);
  now.erase(std::unique(now.begin(), now.end()), now.end());
  std::vector<Contact>& exits = exits_;
  std::vector<Contact>& enters = enters_;
  exits.clear();
  enters.clear();
  std::set_difference(contacts_.begin(), contacts_.end(), now.begin(), now.end(), std::back_inserter(exits), less);
  std::set_difference(now.begin(), now.end(), contacts_.begin(), contacts_.end(), std::back_inserter(enters), less);
  contacts_.swap(now);
  for (auto& [a, b] : exits) {
    if (a->isActiveAndEnabled() || !a->IsPendingDestroy()) Deliver(a, b, false);
    if (b->isActiveAndEnabled() || !b->IsPendingDestroy()) Deliver(b, a, false);
  }
  for (auto& [a, b] : enters) {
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
  for (const auto& [c, shape] : bodyShapes_) {
    Vector3 mn, mx;
    c->Bounds(mn, mx);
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
  contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(), [&](const Contact& p) { return p.first == c || p.second == c; }),
                  contacts_.end());
}

}  // namespace engine
