/*
 * Ties an object's active flag and component list to the World that may hold it. SetActive bumps
 * an epoch shared by all objects, so each cached activeInHierarchy goes stale at once and is
 * recomputed when next asked. While world_ is null the same calls change local state and notify
 * nobody.
 */
#include "engine/GameObject.h"

#include "engine/Component.h"
#include "engine/World.h"

namespace engine {

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::IsComponentPending(const Component* c) { return c->IsPendingDestroy(); }

bool GameObject::RefreshActiveInHierarchy() const {
  const Transform* parent = transform_.parent();
  activeCached_ = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy());
  activeEpoch_ = hierarchyEpoch_;
  return activeCached_;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // Comes before the World call, or activeInHierarchy() could still answer from the old cache
  // there.
  HierarchyChanged();
  if (world_) world_->ActivationChanged(this);
}

std::string GameObject::Path() const {
  std::string p = name_;
  for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
  return p;
}

Component* GameObject::AddComponentOwned(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  // Looked up by dynamic type; an unregistered type keeps the order and moments it already has.
  if (const ComponentType* type = ComponentRegistry::Find(std::type_index(typeid(*raw)))) {
    raw->executionOrder_ = type->executionOrder;
    raw->moments_ = type->moments;
  }
  components_.push_back(std::move(c));
  if (world_) world_->ComponentAdded(raw);
  return raw;
}

void GameObject::OnHierarchyChanged() {
  if (world_) {
    world_->RootsChanged(this);
    world_->ActivationChanged(this);
  }
}

}  // namespace engine
