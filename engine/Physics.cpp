#include "engine/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/World.h"

namespace engine {

CROWDIG_REGISTER_COMPONENT(SphereCollider);
CROWDIG_REGISTER_COMPONENT(BoxCollider);
CROWDIG_REGISTER_COMPONENT(Rigidbody);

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
bool ObbObb(const Obb& a, const Obb& b) {
  // Separating axis test over the 15 candidate axes.
  const Vector3 t = b.c - a.c;
  Vector3 axes[15];
  int n = 0;
  for (int i = 0; i < 3; ++i) axes[n++] = a.axis[i];
  for (int i = 0; i < 3; ++i) axes[n++] = b.axis[i];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) axes[n++] = glm::cross(a.axis[i], b.axis[j]);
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

void BoxCollider::Bounds(Vector3& min, Vector3& max) const {
  const Obb o = ObbOf(*this);
  Vector3 ext(0);
  for (int i = 0; i < 3; ++i) ext += glm::abs(o.axis[i]) * o.half[i];
  min = o.c - ext;
  max = o.c + ext;
}

bool Overlaps(const Collider& a, const Collider& b) {
  const auto* sa = dynamic_cast<const SphereCollider*>(&a);
  const auto* sb = dynamic_cast<const SphereCollider*>(&b);
  const auto* ba = dynamic_cast<const BoxCollider*>(&a);
  const auto* bb = dynamic_cast<const BoxCollider*>(&b);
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
      if (!c->isActiveAndEnabled() || dynamic_cast<Collider*>(c)) continue;
      if (enter) world_.Guard(c, "OnTriggerEnter", [&] { c->OnTriggerEnter(*other); });
      else world_.Guard(c, "OnTriggerExit", [&] { c->OnTriggerExit(*other); });
      if (other->IsPendingDestroy() || other->IsDestroyed()) return;
    }
  }
}

void Physics::Step(float) {
  // Requested moves first, so contacts are measured at the new positions.
  for (Rigidbody* rb : world_.FindObjectsOfType<Rigidbody>()) {
    if (!rb->hasTarget_) continue;
    rb->hasTarget_ = false;
    if (rb->isActiveAndEnabled()) rb->transform().SetPosition(rb->target_);
  }

  struct Entry {
    Collider* c;
    Vector3 min, max;
    bool body;
  };
  std::vector<Entry> live;
  for (Collider* c : world_.FindObjectsOfType<Collider>()) {
    if (!c->isActiveAndEnabled()) continue;
    Entry e{c, {}, {}, c->attachedRigidbody() != nullptr};
    c->Bounds(e.min, e.max);
    live.push_back(e);
  }
  // Sort and sweep along x keeps the pair tests near-linear for a spread-out track.
  std::sort(live.begin(), live.end(), [](const Entry& a, const Entry& b) {
    return a.min.x != b.min.x ? a.min.x < b.min.x : a.c->instanceId() < b.c->instanceId();
  });
  ContactSet now;
  for (size_t i = 0; i < live.size(); ++i) {
    for (size_t j = i + 1; j < live.size() && live[j].min.x <= live[i].max.x; ++j) {
      const Entry& a = live[i];
      const Entry& b = live[j];
      if (!(a.c->isTrigger || b.c->isTrigger) || !(a.body || b.body)) continue;
      if (&a.c->gameObject() == &b.c->gameObject()) continue;
      if (a.min.y > b.max.y || b.min.y > a.max.y || a.min.z > b.max.z || b.min.z > a.max.z) continue;
      if (!Overlaps(*a.c, *b.c)) continue;
      now.insert(a.c->instanceId() < b.c->instanceId() ? std::make_pair(a.c, b.c) : std::make_pair(b.c, a.c));
    }
  }
  std::vector<std::pair<Collider*, Collider*>> exits, enters;
  for (const auto& p : contacts_)
    if (!now.count(p)) exits.push_back(p);
  for (const auto& p : now)
    if (!contacts_.count(p)) enters.push_back(p);
  contacts_ = std::move(now);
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

void Physics::Forget(Component* c) {
  for (auto it = contacts_.begin(); it != contacts_.end();) {
    if (it->first == c || it->second == c) it = contacts_.erase(it);
    else ++it;
  }
}

}  // namespace engine
