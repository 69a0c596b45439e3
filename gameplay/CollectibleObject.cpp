#include "gameplay/CollectibleObject.h"

#include "engine/FieldCodecs.h"
#include "engine/GameObject.h"
#include "framework/GameManager.h"
#include "gameplay/GameFeedback.h"

void CollectibleObject::Reflect(engine::Fields<CollectibleObject>& f) {
  f.Field("collectFX", &CollectibleObject::collectFX).Field("collectSFX", &CollectibleObject::collectSFX);
}

// Found at creation, not on the first frame, so a contact in the frame the
// level is shown already sees the trigger to switch off.
void CollectibleObject::Awake() {
  m_renderer = GetComponentInChildren<engine::MeshRenderer>();
  m_trigger = GetComponentInChildren<engine::BoxCollider>();
}

void CollectibleObject::Start() {
  if (collectFX) collectFX->Stop();
  rotVec = engine::Vector3(0, 1, 0);
}

void CollectibleObject::Update() {
  // A fixed turn per frame, about the coin's own axes.
  transform().SetLocalRotation(transform().localRotation() * engine::QuaternionFromEuler(rotVec));
}

void CollectibleObject::OnTriggerEnter(engine::Collider& other) {
  // Only the leader collects.
  if (other.gameObject().tag() != "Player") return;
  // Already taken: its trigger is off (a contact in the same step still arrives).
  if (m_trigger && !m_trigger->enabled()) return;
  Framework::GameManager* gm = Framework::GameManager::Instance();
  if (!gm) return;
  gm->OnAddCoins(1);
  if (gm->MenuManager()) gm->MenuManager()->UpdateInGameCurrencyLabel();
  if (collectFX) collectFX->Play();
  if (collectSFX) collectSFX->Play();
  GameFeedback::Fire(GameFeedback::Cue::Coin, transform().position());
  if (m_renderer) m_renderer->SetEnabled(false);
  if (m_trigger) m_trigger->SetEnabled(false);
}

void CollectibleObject::CollectSceneProblems(std::vector<std::string>& problems) const {
  if (!gameObject().GetComponentInChildren<engine::BoxCollider>(true))
    problems.push_back("CollectibleObject on " + gameObject().Path() +
                       ": needs a BoxCollider trigger on the coin or below it to be collected");
}
