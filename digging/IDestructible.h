#pragma once
#include <memory>

#include "digging/ClipType.h"

class IClip;

// Something a clip shape can be cut into. Carries a lifetime token so the
// registry, which outlives scenes, can tell when a target has gone away.
class IDestructible {
 public:
  IDestructible() : alive_(std::make_shared<char>(0)) {}
  IDestructible(const IDestructible&) : alive_(std::make_shared<char>(0)) {}
  IDestructible& operator=(const IDestructible&) { return *this; }
  virtual ~IDestructible() = default;

  virtual void ExecuteClip(const IClip& clip, ClipType clipType) = 0;

  std::weak_ptr<const void> LifetimeToken() const { return alive_; }

 protected:
  // For owners whose object is destroyed before its memory goes (scene
  // objects): the registry stops dispatching from here on.
  void ReleaseLifetime() { alive_.reset(); }

 private:
  std::shared_ptr<char> alive_;
};
