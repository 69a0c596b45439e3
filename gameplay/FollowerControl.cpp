#include "gameplay/FollowerControl.h"

#include "engine/FieldCodecs.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "framework/GameManager.h"

using engine::Vector3;
using Framework::GameManager;
using Framework::GameState;

void FollowerControl::Reflect(engine::Fields<FollowerControl>& f) {
  f.Field("animationPlayer", &FollowerControl::animationPlayer)
      .Field("runDefualtAnimation", &FollowerControl::runDefaultAnimation)  // authored key spelling
      .Field("runEatingAnimation", &FollowerControl::runEatingAnimation)
      .Field("isActive", &FollowerControl::isActive);
}

void FollowerControl::SetLeader(engine::Transform* t) {
  leader = t ? &t->gameObject() : nullptr;
  player = t ? t->gameObject().GetComponent<Framework::LeaderState>() : nullptr;
}

void FollowerControl::WalkToNewPosition() {
  isRepositioning = true;
  // Found once here: the frames then follow the slot without a search.
  engine::GameObject* holder = nullptr;
  if (!player || !player->FindSlot(m_spawnPos, holder, repositionLocal_)) holder = nullptr;
  repositionTarget = holder;
}

engine::Routine FollowerControl::DelayedAnimationStart(engine::AnimationTransition anim) {
  co_await engine::WaitForSeconds(engine::Random::Range(0.0f, 0.5f));
  if (animationPlayer) animationPlayer->Play(anim);
}

engine::Routine FollowerControl::PendingAnimationStart() {
  // However the routine ends (played, stopped, or gone with its follower),
  // the next step may start another.
  struct Clear {
    engine::Ref<FollowerControl> self;
    ~Clear() {
      if (FollowerControl* f = self.get()) f->pendingAnimation_ = nullptr;
    }
  } clear{this};
  co_await engine::WaitForSeconds(engine::Random::Range(0.0f, 0.5f));
  if (animationPlayer && pendingAnimation_) animationPlayer->Play(*pendingAnimation_);
}

void FollowerControl::Start() {
  m_renderer = GetComponentInChildren<engine::CharacterModel>();
  rb = GetComponent<engine::Rigidbody>();
}

void FollowerControl::FixedUpdate() {
  GameManager* gm = GameManager::Instance();
  // Outside play followers stand still; a pooled copy has no leader yet.
  if (!gm || gm->activeState == GameState::NotInGame) return;
  const Framework::LeaderState* p = player.get();
  if (!p) return;
  const float dt = engine::Time::deltaTime();
  const Vector3 target = transform().position() + Vector3(p->Steer(), 0, 1) * dt * p->Speed();
  if (engine::Rigidbody* body = rb.get()) body->MovePosition(target);
  else transform().SetPosition(target);
  if (!isActive) return;

  // Taken once: each look through a Ref checks that its target still lives.
  engine::Animator* animator = animationPlayer.get();
  if (!animator) return;
  const engine::AnimationTransition& chosen = p->IsEating() ? runEatingAnimation : runDefaultAnimation;
  // One start waits at a time, and plays what the latest step chose.
  if (pendingAnimation_) {
    pendingAnimation_ = &chosen;
  } else if (!animator->IsPlaying(chosen)) {
    pendingAnimation_ = &chosen;
    StartCoroutine(PendingAnimationStart());
  }
  engine::Transform& model = animator->transform();
  // Written only when it changes: an unchanged model keeps its kept world
  // matrix, which a crowd standing straight would otherwise redo every step.
  if (model.localPosition() != Vector3(0)) model.SetLocalPosition(Vector3(0));
  engine::Quaternion turn(1, 0, 0, 0);
  if (gm->activeState == GameState::InGame) {
    const float h = gm->joystick ? gm->joystick->Horizontal() : 0.0f;
    const int r = engine::Random::Range(15, 30);  // drawn even when straight: the random sequence stays the same
    // Straight ahead is the rest turn exactly; only a held stick needs the maths.
    if (h != 0.0f) turn = glm::normalize(glm::angleAxis(glm::radians(h * static_cast<float>(r + 20)), Vector3(0, 1, 0)));
  }
  if (model.localRotation() != turn) model.SetLocalRotation(turn);
}

void FollowerControl::PopIn() {
  if (!m_renderer) m_renderer = GetComponentInChildren<engine::CharacterModel>(true);
  if (!m_renderer) return;
  if (popScale_ <= 0.0f) popScale_ = m_renderer->scale;
  popTimer_ = 0.0f;
  m_renderer->scale = 0.0f;
}

void FollowerControl::StepPopIn(float dt) {
  if (popTimer_ < 0.0f || !m_renderer) return;
  popTimer_ += dt;
  const float t = engine::Clamp01(popTimer_ / kPopSeconds);
  // Ease out with a slight overshoot (back easing), landing on 1.
  const float u = t - 1.0f;
  const float grow = 1.0f + 2.70158f * u * u * u + 1.70158f * u * u;
  m_renderer->scale = popScale_ * grow;
  if (t >= 1.0f) {
    m_renderer->scale = popScale_;
    popTimer_ = -1.0f;
  }
}

void FollowerControl::Update() {
  StepPopIn(engine::Time::deltaTime());
  const engine::GameObject* holder = repositionTarget.get();
  if (!holder) return;
  const float dt = engine::Time::deltaTime();
  if (isRepositioning) {
    repositionTimer += dt;
    const Vector3 m = holder->transform().TransformPoint(repositionLocal_);
    const Vector3 q = transform().position();
    const Vector3 target(m.x, q.y, m.z + 0.2f);
    transform().SetPosition(q + (target - q) * engine::Clamp01(9.0f * dt));
  }
  // The timer never resets, so after the first walk the follower is held on
  // its marker every frame and later walks land at once.
  if (repositionTimer >= kWalkSeconds) {
    const Vector3 m = holder->transform().TransformPoint(repositionLocal_);
    transform().SetPosition(Vector3(m.x, transform().position().y, m.z));
    isRepositioning = false;
  }
}

void FollowerControl::OnTriggerEnter(engine::Collider& other) {
  // Only hazards matter to a follower, in every state.
  if (other.gameObject().tag() != "Kill") return;
  // Pooled, or already removed by another hazard this step.
  if (!isActive || !player) return;
  player->DeSpawnFollower(&gameObject(), true);
}
