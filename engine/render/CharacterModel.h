#pragma once
// A procedural character on its object. The scene renderer draws every
// character of the world through one shared crowd renderer, so a crowd costs
// the same few draw calls at any size. An animation layer sets the pose, or
// asks for one that is worked out only when it is read: a crowd that nothing
// draws (headless play, benchmarks) does no pose maths.
#include "engine/Component.h"
#include "engine/Reflect.h"
#include "engine/render/HumanoidPose.h"

namespace engine {

// A pose to be worked out later: what to evaluate and with what. Plain values,
// so the model keeps no pointer to whoever asked.
struct PoseRequest {
  HumanoidPose (*evaluate)(const PoseRequest&) = nullptr;
  int state = 0, previous = 0;
  float time = 0, previousTime = 0, weight = 1;
};

class CharacterModel : public Component {
 public:
  Color color{0.25f, 0.55f, 0.95f, 1.0f};
  float scale = 1.0f;  // uniform, on top of the object's own scale
  static void Reflect(Fields<CharacterModel>& f);

  // The current pose; a pending request is evaluated first.
  HumanoidPose& pose() {
    Resolve();
    return pose_;
  }
  const HumanoidPose& pose() const {
    Resolve();
    return pose_;
  }
  // Replaces the pose with `request`'s, evaluated when the pose is next read.
  void RequestPose(const PoseRequest& request) {
    request_ = request;
    pending_ = request.evaluate != nullptr;
  }
  // Where the character's feet stand, with `scale` applied.
  Matrix4 RootMatrix() const;

 private:
  void Resolve() const {
    if (!pending_) return;
    pending_ = false;
    pose_ = request_.evaluate(request_);
  }
  mutable HumanoidPose pose_;
  PoseRequest request_;
  mutable bool pending_ = false;
};

}  // namespace engine
