/*
 * Answers world placement from local values and looks after the object tree. Reads go up: a marked
 * transform has its parent's matrix renewed first, then multiplies its own local one in. Writes go
 * down: a setter turns a world value into a local one through the parent, then marks the subtree.
 * Moving to another parent marks too, and reports through GameObject::HierarchyChanged.
 */
#include "engine/Transform.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/GameObject.h"

namespace engine {

namespace {

// The product of two placements (last row 0 0 0 1) without the terms that
// are 0: the same values as the full product, a third of the work. Every
// kept matrix is one, being made from local placements.
Matrix4 PlacementProduct(const Matrix4& a, const Matrix4& b) {
  Matrix4 m;
  m[0] = a[0] * b[0][0] + a[1] * b[0][1] + a[2] * b[0][2];
  m[1] = a[0] * b[1][0] + a[1] * b[1][1] + a[2] * b[1][2];
  m[2] = a[0] * b[2][0] + a[1] * b[2][1] + a[2] * b[2][2];
  // b's last column ends in 1, so a's position is added whole: if a scales by 2 and moves 5 along
  // x, a b at x = 1 lands at 2 * 1 + 5 = 7.
  m[3] = a[0] * b[3][0] + a[1] * b[3][1] + a[2] * b[3][2] + a[3];
  return m;
}

}  // namespace

Matrix4 Transform::localMatrix() const {
  // Translate, rotate, scale, written out: the rotation's columns scaled,
  // the position last.
  const glm::mat3 r = glm::mat3_cast(localRotation_);
  Matrix4 m;
  // The closing 0, 0, 0 and 1 of the columns form the last row that PlacementProduct leaves out of
  // its sums.
  m[0] = Vector4(r[0] * localScale_.x, 0);
  m[1] = Vector4(r[1] * localScale_.y, 0);
  m[2] = Vector4(r[2] * localScale_.z, 0);
  m[3] = Vector4(localPosition_, 1);
  return m;
}

const Matrix4& Transform::TakeWorldMatrix() const {
  // Stamps are unique across all transforms, so whoever kept one (a shape
  // memo) sees any new taking, whichever object it belongs to.
  static std::uint64_t lastStamp = 0;
  if (parent_) {
    // This renews the parent first, including the parent's lossy_ read on the next line; in the
    // other order the scale could be a stale one.
    world_ = PlacementProduct(parent_->WorldMatrix(), localMatrix());
    lossy_ = parent_->lossy_ * localScale_;
  } else {
    world_ = localMatrix();
    lossy_ = localScale_;
  }
  dirty_ = false;
  // Counting starts at 1, so the initial inverseStamp_ of 0 matches no taken matrix.
  stamp_ = ++lastStamp;
  return world_;
}

Vector3 Transform::Turned(const Vector3& v) const { return localRotation_ * v; }

void Transform::MarkSubtree() {
  dirty_ = true;
  for (Transform* c : children_)
    if (!c->dirty_) c->MarkSubtree();
}

const Matrix4& Transform::TakeInverse(const Matrix4& world) const {
  inverse_ = glm::inverse(world);
  inverseStamp_ = stamp_;
  return inverse_;
}

Vector3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const Vector3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  Changed();
}

Quaternion Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
  // Undoes the parent's turn so that parent * local gives q: under a parent turned 90 degrees
  // about y, a world turn of 120 about y is kept as 30.
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
  Changed();
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
  MarkSubtree();
  GameObject::HierarchyChanged();
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // IsChildOf starts at the parent, so the transform itself needs its own test. A loop in the tree
  // would keep walks up parent_ from ending.
  if (newParent && (newParent == this || newParent->IsChildOf(this)))
    throw std::invalid_argument("cannot parent " + owner_.Path() + " under its own descendant " + newParent->gameObject().Path());
  // Read before detaching, as all three go through the old parent.
  const Vector3 wp = position();
  const Quaternion wr = rotation();
  const Vector3 ws = lossyScale();
  DetachFromParent();
  parent_ = newParent;
  // DetachFromParent returns early for a root, so the marking and the report are repeated for the
  // new parent.
  MarkSubtree();
  GameObject::HierarchyChanged();
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    const Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1);
    // Divides per axis: a world scale of 6 under a parent scale of 2 becomes 3. Where the parent's
    // scale is 0 the world value is taken as it is, avoiding a division by zero.
    localScale_ = Vector3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
    Changed();
  }
  owner_.OnHierarchyChanged();
}

Transform* Transform::GetChild(size_t index) const {
  if (index >= children_.size())
    throw std::out_of_range("child " + std::to_string(index) + " of " + owner_.Path() + " does not exist (it has " +
                            std::to_string(children_.size()) + ")");
  return children_[index];
}

size_t Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  const auto& sib = parent_->children_;
  return static_cast<size_t>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetAsLastSibling() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  sib.push_back(this);
  GameObject::HierarchyChanged();  // the tree order changed: kept lookups must notice
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = parent_; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

Transform* Transform::Find(const std::string& path) const {
  const auto slash = path.find('/');
  const std::string head = path.substr(0, slash);
  for (Transform* c : children_) {
    if (c->gameObject().name() != head) continue;
    if (slash == std::string::npos) return c;
    // Siblings may share a name: for "Panel/Text", a first Panel without a Text is passed over and
    // the next Panel is tried.
    if (Transform* deeper = c->Find(path.substr(slash + 1))) return deeper;
  }
  return nullptr;
}

}  // namespace engine
