#pragma once
// What the two object deformers (scale and transform) share: finding the
// effector's settings, taking the direct children with their start world
// positions, and each step the curve strength per child and the easing of
// each child toward its aim. The deformers differ only in what they ease
// (a local scale or a world position), so that part is handed in.
#include <algorithm>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "presentation/EffectorVal.h"

namespace child_effector {

// Start: the effector's settings, with a warning or an error when missing.
template <class D>
void FindEffector(D& d, const char* type) {
  if (!d.Effector) {
    engine::Log::Warning(
        "Please assign an effector to the effector Value, to create an effector go to: Mesh Deformer -> createEffector");
    return;
  }
  d.theEffector = d.Effector->template GetComponent<EffectorVal>();
  if (!d.theEffector)
    engine::Log::Error(std::string(type) + " on " + d.gameObject().Path() + ": its Effector " + d.Effector->Path() +
                       " has no EffectorVal; add one to it");
}

// Start: the direct children and their start world positions.
template <class D>
void GatherChildren(D& d) {
  const auto& kids = d.transform().children();
  const size_t n = kids.size();
  d.originalObjects.assign(n, nullptr);
  d.displacedObjects.assign(n, engine::Vector3(0));
  d.originalPositions.assign(n, engine::Vector3(0));
  d.OriginalX.assign(n, 0), d.OriginalY.assign(n, 0), d.OriginalZ.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    d.originalObjects[i] = &kids[i]->gameObject();
    const engine::Vector3 p = kids[i]->position();
    d.displacedObjects[i] = d.originalPositions[i] = p;
    d.OriginalX[i] = p.x, d.OriginalY[i] = p.y, d.OriginalZ[i] = p.z;
  }
}

// Every step: the effector's settings may be tuned while running.
template <class D>
void SyncSettings(D& d) {
  d.InvertedEffector = d.theEffector->Inverted;
  d.Refinecurve = d.theEffector->FallOffCurve;
  d.EffectorDistance = d.theEffector->EffectorDistance;
  d.EffectorRecoverySpeed = d.theEffector->EffectorRecoverySpeed;
}

template <class D>
engine::Vector3 StartPosition(const D& d, size_t i) {
  return engine::Vector3(d.OriginalX[i], d.OriginalY[i], d.OriginalZ[i]);
}

// The curve's strength for child i, by its start position's distance.
template <class D>
float Strength(D& d, size_t i, engine::Vector3 effectorPos) {
  const float dist = glm::distance(StartPosition(d, i), effectorPos);
  d.normalizedCurve = (dist - d.rangeSmallest) / (d.EffectorDistance - d.rangeSmallest);
  return d.curveValue = d.Refinecurve.Evaluate(d.normalizedCurve);
}

// Eases every living child toward its deformed value inside the radius (or
// outside, inverted) and toward `rest(i)` elsewhere.
template <class D, class Rest, class Get, class Set>
void EaseChildren(D& d, engine::Vector3 effectorPos, Rest rest, Get get, Set set) {
  const float t = std::clamp(d.EffectorRecoverySpeed * engine::Time::fixedDeltaTime(), 0.0f, 1.0f);
  for (size_t i = 0; i < d.originalObjects.size(); ++i) {
    engine::GameObject* child = d.movedObjects[i].get();
    if (!child) continue;  // destroyed since start
    d.OriginalsPos = StartPosition(d, i);
    d.originalsLerper = rest(i);
    const bool inside = glm::distance(d.OriginalsPos, effectorPos) <= d.EffectorDistance;
    const engine::Vector3 aim = (inside != d.InvertedEffector) ? d.displacedObjects[i] : d.originalsLerper;
    const engine::Vector3 cur = get(child->transform());
    set(child->transform(), cur + (aim - cur) * t);
  }
}

}  // namespace child_effector
