/*
 * Finds the ProfileManager on demand and remembers it while it lives.
 */
#include "presentation/ProfileManager.h"

#include "engine/World.h"

ProfileManager* ProfileManager::Instance() {
  if (!_Instance) _Instance = engine::FindObjectOfType<ProfileManager>();
  return _Instance.get();
}
