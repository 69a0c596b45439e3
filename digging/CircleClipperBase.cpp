/*
 * Turns the first touch into cuts on the registered trunks. Awake validates the shape and caches
 * the camera, UpdateTouch filters touch phases and projects the point, and ApplyTouch calls back
 * with each clip to pass to the terrain manager.
 */
#include "digging/CircleClipperBase.h"

#include <stdexcept>
#include <string>

#include "digging/DestructibleTerrainManager.h"
#include "digging/TouchUtility.h"
#include "engine/Input.h"
#include "engine/Transform.h"

void CircleClipperBase::Awake() {
  // A tool with no points on its circle would build an empty, useless ring.
  if (segmentCount < 3) {
    throw std::runtime_error("segmentCount " + std::to_string(segmentCount) +
                             " is too small; give the circle at least 3 points in the scene");
  }
  mesh.frequentUpdates = true;
  mainCamera = engine::SceneCamera::main();
  // Read once here; ProjectTouch relies on this cached depth rather than the camera's current one.
  cameraZPos = mainCamera ? mainCamera->transform().position().z : 0.0f;
}

bool CircleClipperBase::ProjectTouch(engine::Vector2 screenPoint, engine::Vector2& out) const {
  const engine::SceneCamera* camera = mainCamera.get();
  if (!camera) return false;
  const engine::Vector2 screen = engine::Input::screenSize();
  // A zero-sized screen has no projection.
  if (screen.x < 1.0f || screen.y < 1.0f) return false;
  const engine::Camera view = camera->ToCamera(engine::Vector2Int(static_cast<int>(screen.x), static_cast<int>(screen.y)));
  // The negated camera z is the depth from the camera to the plane z = 0: a camera at z = -10
  // passes 10.
  const engine::Vector3 p = view.ScreenToWorldPoint(engine::Vector3(screenPoint.x, screenPoint.y, -cameraZPos));
  out = engine::Vector2(p.x, p.y);
  return true;
}

void CircleClipperBase::UpdateTouch() {
  if (!TouchUtility::Enabled || TouchUtility::TouchCount() < 1) return;
  const engine::Touch& touch = TouchUtility::GetTouch(0);
  // Only beginning and moving touches cut; the others just record the phase.
  if (touch.phase != TouchPhase::Began && touch.phase != TouchPhase::Moved) {
    touchPhase = touch.phase;
    return;
  }
  engine::Vector2 point;
  // Without a usable projection the touch makes no cut, and ApplyTouch is not called.
  if (!ProjectTouch(touch.position, point)) return;
  // Copied to a local so the callback captures the value instead of this.
  const ClipType type = clipType;
  ApplyTouch(touch.phase, point, [type](const IClip& clip) { DestructibleTerrainManager::Instance().Clip(clip, type); });
}
