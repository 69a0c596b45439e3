#pragma once
// Placement of a scene object in its parent's space, and the object tree.
// World values are derived on demand from the chain of parents. The world
// matrix is kept until the transform or one of its parents changes: a change
// marks the subtree below it, so asking for a kept matrix is one flag test,
// however deep the object sits (a crowd under its leader asks many times a
// step).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }

  // ---- local ----
  const Vector3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    Changed();
  }
  const Quaternion& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q) {
    localRotation_ = glm::normalize(q);
    Changed();
  }
  Vector3 localEulerAngles() const { return EulerFromQuaternion(localRotation_); }
  void SetLocalEulerAngles(const Vector3& degrees) {
    localRotation_ = QuaternionFromEuler(degrees);
    Changed();
  }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s) {
    localScale_ = s;
    Changed();
  }

  // ---- world ----
  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  Vector3 eulerAngles() const { return EulerFromQuaternion(rotation()); }
  void SetEulerAngles(const Vector3& degrees) { SetRotation(QuaternionFromEuler(degrees)); }
  // The product of the local scales up the chain. The parent's is kept with
  // its matrix, so a crowd under one leader multiplies once each.
  Vector3 lossyScale() const { return parent_ ? parent_->KeptLossyScale() * localScale_ : localScale_; }

  Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
  Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
  Vector3 up() const { return rotation() * Vector3(0, 1, 0); }

  Matrix4 localMatrix() const;
  // Changes whenever the world matrix is taken again: the same value means
  // the same world placement.
  std::uint64_t worldVersion() const {
    WorldMatrix();
    return stamp_;
  }
  Matrix4 localToWorldMatrix() const { return WorldMatrix(); }
  Matrix4 worldToLocalMatrix() const { return InverseWorldMatrix(); }
  Vector3 TransformPoint(const Vector3& p) const { return ApplyToPoint(WorldMatrix(), p); }
  Vector3 InverseTransformPoint(const Vector3& p) const { return ApplyToPoint(InverseWorldMatrix(), p); }
  // TransformPoint by way of the local placement and the parent's kept
  // matrix, without taking this transform's own: an object that moves every
  // step and is asked once (a crowd member's sphere) costs a rotation, not a
  // matrix. Equal to TransformPoint up to rounding, and the same whether or
  // not this matrix is kept.
  Vector3 TransformPointFromParent(const Vector3& p) const {
    // A crowd member stands unturned; the rest turn would give the same point.
    const bool turned = localRotation_.w != 1 || localRotation_.x != 0 || localRotation_.y != 0 || localRotation_.z != 0;
    const Vector3 offset = turned ? Turned(localScale_ * p) : localScale_ * p;
    if (!parent_) return localPosition_ + offset;
    // The position and the offset go through the parent apart: added first,
    // a far position would swallow the offset's low bits.
    const Matrix4& m = parent_->WorldMatrix();
    return ApplyToPoint(m, localPosition_) + (Vector3(m[0]) * offset.x + Vector3(m[1]) * offset.y + Vector3(m[2]) * offset.z);
  }
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  void Translate(const Vector3& worldDelta) { SetPosition(position() + worldDelta); }

  // ---- tree ----
  Transform* parent() const { return parent_; }
  // Moves under `newParent` (null: the scene root). With worldPositionStays the
  // object keeps its world placement; otherwise it keeps its local values.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  size_t childCount() const { return children_.size(); }
  Transform* GetChild(size_t index) const;  // throws std::out_of_range
  const std::vector<Transform*>& children() const { return children_; }
  size_t GetSiblingIndex() const;
  void SetAsLastSibling();
  bool IsChildOf(const Transform* ancestor) const;
  // Direct or nested child by slash-separated name path ("Panel/Text").
  Transform* Find(const std::string& path) const;

 private:
  friend class GameObject;
  friend class World;
  friend class SceneBuilder;
  void DetachFromParent();
  // This placement changed: its world matrix and every one below it are
  // taken again when next asked. A marked transform has its whole subtree
  // marked (a matrix is only taken after its parent's), so marking stops there.
  void Changed() {
    if (!dirty_) MarkSubtree();
  }
  // Marks this transform even if it is marked (one put under a new parent,
  // whose kept matrix was taken under the old one), and below it every
  // transform not marked yet.
  void MarkSubtree();
  // m * (p, 1) without its last row, summed in the order the full product
  // sums: the same point, with a quarter less work.
  static Vector3 ApplyToPoint(const Matrix4& m, const Vector3& p) {
    return (Vector3(m[0]) * p.x + Vector3(m[1]) * p.y) + (Vector3(m[2]) * p.z + Vector3(m[3]));
  }
  // The kept world matrix, taken again when this transform or a parent changed.
  const Matrix4& WorldMatrix() const { return dirty_ ? TakeWorldMatrix() : world_; }
  const Matrix4& TakeWorldMatrix() const;
  // Out of line, so the unturned path above stays a few instructions.
  [[gnu::noinline]] Vector3 Turned(const Vector3& v) const;
  const Vector3& KeptLossyScale() const {
    WorldMatrix();
    return lossy_;
  }
  // Its inverse, kept with it: setting the world positions of a crowd under
  // one parent inverts that parent once.
  const Matrix4& InverseWorldMatrix() const {
    const Matrix4& world = WorldMatrix();
    return inverseStamp_ == stamp_ ? inverse_ : TakeInverse(world);
  }
  const Matrix4& TakeInverse(const Matrix4& world) const;

  GameObject& owner_;
  Vector3 localPosition_{0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable Matrix4 world_{1};
  mutable Vector3 lossy_{1};  // the product of the chain's scales, taken with world_
  mutable bool dirty_ = true;        // world_ is to be taken again
  mutable std::uint64_t stamp_ = 0;  // unique per taking of world_
  mutable Matrix4 inverse_{1};
  mutable std::uint64_t inverseStamp_ = 0;  // the stamp of the world_ inverse_ was taken from
};

}  // namespace engine
