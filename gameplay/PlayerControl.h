#pragma once
// The leader: runs forward every physics step, steers from the joystick, eats
// through trunks (the food timer grows or shrinks the crowd), owns the crowd
// and its formation slots, reacts to tagged volumes and plays the end of the
// level. Followers are pooled: hidden and reused, never destroyed.
#include <string>
#include <vector>

#include "digging/MovingCircleClipper.h"
#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Reflect.h"
#include "engine/UI.h"
#include "engine/render/Animator.h"
#include "engine/render/CharacterModel.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SceneCamera.h"
#include "framework/LeaderState.h"
#include "gameplay/SpawnPoint.h"
#include "gameplay/SpawnPosition.h"

class PlayerControl : public Framework::LeaderState {
 public:
  static constexpr int kPoolSize = 190;
  // The hit on a hazard: how long the leader stumbles and the camera shakes.
  static constexpr float kHitSeconds = 0.5f;
  static constexpr float kShake = 0.18f;  // world units at the start of the shake

  engine::Ref<engine::Animator> animationPlayer;
  engine::AnimationTransition runDefaultAnimation;
  engine::AnimationTransition runEatingAnimation;
  engine::AnimationTransition idleAnimation;
  engine::AnimationTransition celebrationAnimation;
  engine::Ref<engine::Text> followerCountText;
  engine::Ref<engine::GameObject> CountBG_good;
  engine::Ref<engine::GameObject> CountBG_bad;
  float m_Speed = 0.0f;
  engine::Ref<engine::ParticleEmitter> digFX;
  engine::Ref<engine::ParticleEmitter> digFX2;
  engine::Ref<engine::ParticleEmitter> digFX3;
  engine::Ref<engine::ParticleEmitter> duplicationFX;  // may be empty
  engine::TemplateRef spawnFX;
  engine::TemplateRef despawnFX;
  engine::TemplateRef confettiShower;  // may be empty
  engine::TemplateRef followerTemplate;
  engine::Ref<engine::GameObject> spawnPointsHolder;
  engine::Ref<engine::SphereCollider> boundaryCol;
  float baseBound = 0.0f;
  engine::TemplateRef splatterDecal;
  engine::Ref<engine::GameObject> EOLCamera;
  float EOLCameraFov = 0.0f;
  float initialFov = 0.0f;
  float steer = 1.0f;  // followers repeat the leader's sideways drift

  static void Reflect(engine::Fields<PlayerControl>& f);

  // ---- set-up and steps ----
  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void CollectSceneProblems(std::vector<std::string>& problems) const override;

  bool IsEating() const override { return clipper && clipper->currentPlatform; }
  float Steer() const override { return steer; }
  float Speed() const override { return m_Speed; }
  bool FindSlot(const engine::Vector3& localPos, engine::GameObject*& holder, engine::Vector3& local) const override;
  float CurrentSpawnPeriod() const { return followerSpawnPeriod; }
  void UpdateSpawnPeriod(float val) { followerSpawnPeriod = val; }
  void UpdateParticleFX();

  // ---- shop skins ----
  // Dresses the leader in the first shop tab's selected item and the crowd in
  // the second's; runs when the selection changes, so a pick in the shop shows
  // at once behind the menu.
  void ApplySkins();
  // The colour a follower wears now.
  engine::Color CrowdColor() const { return crowdColor_; }
  engine::Color LeaderColor() const { return m_renderer ? m_renderer->color : leaderAuthored_; }

  // ---- formation ----
  SpawnPosition GetNewSpawnPosition() const;
  // The marker object of the slot at that place; a ring slot has none
  // (FindSlot finds both kinds).
  engine::Transform* GetSpawn(const engine::Vector3& localPos) const;
  void OccupySpawnPosition(const engine::Vector3& localPos);
  void FreeSpawnPosition(const engine::Vector3& localPos);
  void PoolFollowers();
  void UpdateBoundingColSize();
  // Rings of the formation that `followers` need (0 past 99 rings).
  static int RingCountFor(int followers);
  static engine::Vector3 RandomCircle(const engine::Vector3& center, float radius);

  // ---- crowd ----
  void SpawnFollower();
  void DeSpawnFollowers(int count);
  void DeSpawnFollower(engine::GameObject* followerObj, bool updateUI) override;
  void ReformFollowers();
  void UpdateFollowerCountUI();
  void PositiveCounterUI();
  void NegativeCounterUI();
  engine::Routine ResetToPositiveUI();
  engine::Routine DespawnDecal();
  // One emitter per effect bursts for every follower: a big gate makes no
  // objects, just particles.
  engine::ParticleEmitter& BurstPool(const engine::TemplateRef& templ, engine::Ref<engine::ParticleEmitter>& pool);
  engine::Routine ReformFollowersCooldown();
  engine::Routine PortalCooldown();
  engine::Routine HitReaction();

  // ---- end of level ----
  void EnterFinish();
  void WinGame();
  // Seconds in the end run, rounded down to a multiple of 0.5.
  static float CoinMultiplier(float eolSeconds);

  // ---- read-only views for the report and tests ----
  int followerCount() const { return static_cast<int>(activeFollowers.size()); }
  const std::vector<engine::Ref<engine::GameObject>>& ActiveFollowers() const { return activeFollowers; }
  const std::vector<engine::Ref<engine::GameObject>>& FollowerPool() const { return followerPool; }
  float eolTimePassed() const { return EOLTimePassed; }
  float spawnTimer() const { return followerSpawnTimer; }
  bool isPortalReady() const override { return portalReady; }
  bool isReformed() const { return reformed; }
  float countedDecals() const { return currentDecals; }
  // Frames in which a trunk lost material to this leader's dig tool.
  int cutCount() const { return cuts_; }
  MovingCircleClipper* digTool() const { return clipper.get(); }

 private:
  void StepNotInGame();
  void StepInGame(float dt);
  void StepEoL(float dt);
  // Effects, animation, model reset and the food timer; `growOnGood` is off
  // in the end run, where good food feeds nobody.
  void DigAndAnimate(float dt, bool growOnGood);
  // Trigger reactions, one per tag.
  void EnterTrunk(engine::Collider& other);
  void EnterTrunk(DestructibleTrunk& trunk);
  void LeaveTrunk(engine::Collider& other);
  void EnterPortal(engine::Collider& other);
  void EnterFinishVolume();
  void EnterHazard();
  engine::Transform* ModelNode() const;
  engine::Transform* LeaderParent() const;
  void MoveCameraTo(const engine::Vector3& localTarget, float fovTarget);
  // The slots of the current holder, read again when the holder changed.
  SlotBook& Slots() const;

  std::vector<engine::Ref<engine::GameObject>> activeFollowers;
  std::vector<engine::Ref<engine::GameObject>> followerPool;
  float EOLTimePassed = 0.0f;
  engine::Ref<MovingCircleClipper> clipper;
  engine::Ref<engine::Rigidbody> rb;
  float followerSpawnPeriod = 0.0f;
  float followerSpawnTimer = 0.0f;
  engine::Ref<engine::SceneCamera> m_camera;
  engine::Ref<engine::CharacterModel> m_renderer;
  // The colours the scene gave the models, worn with the shop's first items.
  engine::Color leaderAuthored_{1, 1, 1, 1};
  engine::Color crowdAuthored_{1, 1, 1, 1};
  engine::Color crowdColor_{1, 1, 1, 1};
  int skinLeaderId_ = -1, skinCrowdId_ = -1;  // the selection last applied
  bool portalReady = true;
  engine::Ref<engine::GameObject> splatterInstance;
  float maxDecals = 20.0f;
  float currentDecals = 0.0f;
  engine::Ref<engine::ParticleEmitter> confettiInstance1;
  engine::Ref<engine::ParticleEmitter> confettiInstance2;
  engine::Ref<engine::ParticleEmitter> spawnPool_, despawnPool_;
  bool reformed = false;
  mutable SlotBook slots_;

  // Food volumes the leader is inside, with how many of each trunk's
  // volumes: a trunk that touches the current one is entered while the
  // current one is still eaten, and is taken over when that one is left.
  struct InsideTrunk {
    engine::Ref<DestructibleTrunk> trunk;
    int volumes = 0;
  };
  std::vector<InsideTrunk> insideTrunks_;

  // Cut counting: the current trunk's material after the last frame.
  engine::Ref<DestructibleTrunk> measuredTrunk_;
  double measuredArea_ = 0.0;
  int cuts_ = 0;
};
