#include "presentation/ProfileManager.h"

#include "engine/World.h"

CROWDIG_REGISTER_COMPONENT(ProfileManager);

ProfileManager* ProfileManager::Instance() {
  if (!_Instance) _Instance = engine::FindObjectOfType<ProfileManager>();
  return _Instance.get();
}
