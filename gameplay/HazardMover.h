#pragma once
// Keeps a hazard on the move: it slides to and fro along `offset`, or swings
// through `angle` degrees either side about the track's axis (z) like a
// pendulum hung from this object. One full cycle takes `period` seconds of
// game time, counted in physics steps so the contacts and the steering bot
// see the same pose; a pause stops it with the rest of the game.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Reflect.h"

class HazardMover : public engine::Component {
 public:
  enum class Motion { slide = 0, swing = 1 };

  Motion motion = Motion::slide;
  engine::Vector3 offset{0.0f};  // slide: the farthest point from where it was placed
  float angle = 0.0f;            // swing: the farthest tilt, degrees
  float period = 2.0f;           // seconds for there and back
  float phase = 0.0f;            // where in its cycle it starts, 0 to 1

  static void Reflect(engine::Fields<HazardMover>& f);

  void Awake() override;
  void FixedUpdate() override;
  void CollectSceneProblems(std::vector<std::string>& problems) const override;

  // Game seconds the mover has run.
  float clock() const { return clock_; }
  // The pose `seconds` after the start: a displacement for a slide, a tilt
  // in degrees for a swing, both as sin of the cycle's angle.
  float Swing(float seconds) const;
  // Where a world point carried by the mover will be `seconds` from now,
  // for a player that has to plan ahead.
  engine::Vector3 WhereAfter(const engine::Vector3& worldPoint, float seconds) const;

 private:
  void Pose();
  engine::Vector3 home_{0.0f};
  engine::Quaternion homeRotation_{1, 0, 0, 0};
  float clock_ = 0.0f;
};

template <>
struct engine::EnumNames<HazardMover::Motion> {
  static constexpr const char* names[] = {"slide", "swing"};
};
