#pragma once
// A coin on the track: spins, and when the leader touches it adds one coin,
// refreshes the coin label, plays its effect and sound and goes invisible and
// untouchable (it is never destroyed; a reload brings fresh coins).
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Reflect.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"

class CollectibleObject : public engine::Component {
 public:
  engine::Ref<engine::ParticleEmitter> collectFX;
  engine::Ref<engine::AudioSourceComponent> collectSFX;

  static void Reflect(engine::Fields<CollectibleObject>& f);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void CollectSceneProblems(std::vector<std::string>& problems) const override;

  bool collected() const { return m_trigger && !m_trigger->enabled(); }

 private:
  engine::Vector3 rotVec{0.0f};
  engine::Ref<engine::MeshRenderer> m_renderer;
  engine::Ref<engine::BoxCollider> m_trigger;
};
