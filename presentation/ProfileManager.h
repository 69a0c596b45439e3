#pragma once
// A findable single-instance holder; nothing in the game calls it yet.
#include "engine/Component.h"
#include "engine/Object.h"

class ProfileManager : public engine::Component {
 public:
  static inline engine::Ref<ProfileManager> _Instance;
  static ProfileManager* Instance();
};
