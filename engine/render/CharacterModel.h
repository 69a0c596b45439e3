#pragma once
// A procedural character on its object. The scene renderer draws every
// character of the world through one shared crowd renderer, so a crowd costs
// the same few draw calls at any size. An animation layer writes the pose.
#include "engine/Component.h"
#include "engine/Reflect.h"
#include "engine/render/HumanoidPose.h"

namespace engine {

class CharacterModel : public Component {
 public:
  Color color{0.25f, 0.55f, 0.95f, 1.0f};
  float scale = 1.0f;  // uniform, on top of the object's own scale
  static void Reflect(Fields<CharacterModel>& f);

  HumanoidPose& pose() { return pose_; }
  const HumanoidPose& pose() const { return pose_; }
  // Where the character's feet stand, with `scale` applied.
  Matrix4 RootMatrix() const;

 private:
  HumanoidPose pose_;
};

}  // namespace engine
