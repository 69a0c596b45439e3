/*
 * Runs the leader and its crowd through a level: movement, eating, gates, hazards, the finish run
 * and the win. The game manager's state picks the step taken in FixedUpdate, while trigger
 * contacts change the current trunk, the crowd or that state. Followers move between a pool and
 * the active list, and each spawn or removal also updates the slot book, the counter and the
 * boundary radius. Start has to fill the pool before the skins are applied, because the crowd's
 * own colour is read from a pooled follower. Coroutines end the short-lived effects: cooldowns,
 * counter colours, decals and the hit reaction.
 */
#include "gameplay/PlayerControl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/FieldCodecs.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "framework/GameManager.h"
#include "gameplay/FollowerControl.h"
#include "gameplay/GameFeedback.h"
#include "gameplay/MathPortal.h"

using engine::Vector3;
using Framework::GameManager;
using Framework::GameState;

namespace {

// Built on the first call and shared by the spawn and despawn bursts, so the conversion from Euler
// angles is done once.
const engine::Quaternion& EffectRotation() {
  static const engine::Quaternion q = engine::QuaternionFromEuler(Vector3(-90, 0, 0));
  return q;
}

void PlayEffect(engine::ParticleEmitter* fx) {
  if (fx) fx->Play();
}
void StopEffect(engine::ParticleEmitter* fx) {
  if (fx) fx->Stop();
}

// An item pictured white is the plain character: the model keeps the colour
// the scene gave it.
engine::Color SkinOf(const Framework::ShopItem* item, engine::Color authored) {
  if (!item || item->itemPicColor == engine::Color::White()) return authored;
  return item->itemPicColor;
}

void Paint(engine::GameObject& follower, engine::Color c) {
  if (engine::CharacterModel* model = follower.GetComponentInChildren<engine::CharacterModel>(true)) model->color = c;
}

// Without a manager the leader counts as being between games, so it idles instead of running, and
// the dig tool stays off.
GameState CurrentState() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->activeState : GameState::NotInGame;
}

}  // namespace

void PlayerControl::Reflect(engine::Fields<PlayerControl>& f) {
  using P = PlayerControl;
  f.Field("animationPlayer", &P::animationPlayer)
      .Field("runDefualtAnimation", &P::runDefaultAnimation)  // the scene key keeps its authored spelling
      .Field("runEatingAnimation", &P::runEatingAnimation)
      .Field("idleAnimation", &P::idleAnimation)
      .Field("celebrationAnimation", &P::celebrationAnimation)
      .Field("followerCountText", &P::followerCountText)
      .Field("CountBG_good", &P::CountBG_good)
      .Field("CountBG_bad", &P::CountBG_bad)
      .Field("m_Speed", &P::m_Speed)
      .Field("digFX", &P::digFX)
      .Field("digFX2", &P::digFX2)
      .Field("digFX3", &P::digFX3)
      .Field("duplicationFX", &P::duplicationFX)
      .Field("spawnFX", &P::spawnFX)
      .Field("despawnFX", &P::despawnFX)
      .Field("confettiShower", &P::confettiShower)
      .Field("followerTemplate", &P::followerTemplate)
      .Field("spawnPointsHolder", &P::spawnPointsHolder)
      .Field("boundaryCol", &P::boundaryCol)
      .Field("baseBound", &P::baseBound)
      .Field("splatterDecal", &P::splatterDecal)
      .Field("EOLCamera", &P::EOLCamera)
      .Field("EOLCameraFov", &P::EOLCameraFov)
      .Field("initialFov", &P::initialFov)
      .Field("steer", &P::steer);
}

void PlayerControl::CollectSceneProblems(std::vector<std::string>& problems) const {
  const std::string where = "PlayerControl on " + gameObject().Path() + ": ";
  auto need = [&](bool ok, const char* what) {
    if (!ok) problems.push_back(where + what);
  };
  need(animationPlayer.get(), "animationPlayer is empty; point it at the character model's Animator");
  need(followerCountText.get(), "followerCountText is empty; point it at the crowd counter label");
  need(CountBG_good.get() && CountBG_bad.get(), "CountBG_good and CountBG_bad must both name counter backgrounds");
  need(m_Speed > 0.0f, "m_Speed must be above 0 or the leader never reaches the finish");
  need(digFX.get() && digFX2.get() && digFX3.get(), "digFX, digFX2 and digFX3 must all name particle effects");
  need(spawnFX && despawnFX, "spawnFX and despawnFX need particle templates (\"@templates/...\")");
  need(followerTemplate != nullptr, "followerTemplate is empty; set it to \"@templates/follower.json\"");
  need(splatterDecal != nullptr, "splatterDecal is empty; set it to a decal template");
  need(spawnPointsHolder.get(), "spawnPointsHolder is empty; point it at the parent of the slot markers");
  // Slots may come from child markers or from a SpawnRings component, so either source is enough.
  // The check is skipped when the holder is empty, which has already been reported above.
  if (const engine::GameObject* holder = spawnPointsHolder.get()) {
    const SpawnRings* rings = holder->GetComponent<SpawnRings>();
    need(holder->transform().childCount() > 0 || (rings && rings->rings > 0),
         "spawnPointsHolder has no slots; give it SpawnPoint children or a SpawnRings with rings above 0");
  }
  need(boundaryCol.get(), "boundaryCol is empty; point it at the crowd's boundary sphere");
  need(EOLCamera.get(), "EOLCamera is empty; point it at the node that marks the finish camera position");
  need(GetComponent<engine::Rigidbody>(), "needs a Rigidbody on the leader's object to move");
  need(GetComponent<MovingCircleClipper>(), "needs a MovingCircleClipper on the leader's object to dig");
}

// ---- set-up and steps ------------------------------------------------------

void PlayerControl::Start() {
  rb = GetComponent<engine::Rigidbody>();
  clipper = GetComponent<MovingCircleClipper>();
  // The tool cuts while a game is on (the finish run included), never between levels.
  if (clipper) clipper->digWhile = [] { return CurrentState() != GameState::NotInGame; };
  StopEffect(digFX.get());
  m_renderer = GetComponentInChildren<engine::CharacterModel>();
  // The scene's colour is kept before any skin is applied, so that choosing the plain character
  // later can bring it back.
  if (m_renderer) leaderAuthored_ = m_renderer->color;
  UpdateFollowerCountUI();
  if (boundaryCol) {
    // The sphere's starting radius replaces any baseBound from the scene. Later resizes add to
    // this base and not to the current radius, otherwise each one would build on the last.
    baseBound = boundaryCol->radius;
    // The radius itself, as the crowd of one starts; resizes later use twice it.
    if (clipper) clipper->diameter = boundaryCol->radius;
  }
  m_camera = GetComponentInChildren<engine::SceneCamera>();
  // The view the camera starts with replaces the scene's initialFov; WinGame steers back to it
  // after the finish view.
  if (m_camera) initialFov = m_camera->fieldOfView;
  PositiveCounterUI();
  // Has to come before the colour lookup below, which takes the crowd's authored colour from the
  // first pooled follower.
  PoolFollowers();
  if (!followerPool.empty() && followerPool.front())
    if (const auto* model = followerPool.front()->GetComponentInChildren<engine::CharacterModel>(true))
      crowdAuthored_ = model->color;
  crowdColor_ = crowdAuthored_;
  ApplySkins();
}

void PlayerControl::ApplySkins() {
  GameManager* gm = GameManager::Instance();
  const Framework::ShopManager* shop = gm ? gm->ShopManager() : nullptr;
  const int leaderId = gm ? gm->activeProfile.activeShopItemType_1_Index : 0;
  const int crowdId = gm ? gm->activeProfile.activeShopItemType_2_Index : 0;
  // Nothing picked since the last look: a steady frame does no work.
  if (leaderId == skinLeaderId_ && crowdId == skinCrowdId_) return;
  // Remembered before painting, so the next frame with the same two choices returns early.
  skinLeaderId_ = leaderId;
  skinCrowdId_ = crowdId;
  const bool open = shop && shop->isShopEnabled;
  if (m_renderer)
    m_renderer->color = SkinOf(open ? shop->SelectedItem(Framework::ShopItemType::ShopItemType1) : nullptr,
                               leaderAuthored_);
  // Kept as a member because only active followers are painted here. Those still in the pool get
  // this colour when SpawnFollower brings them out.
  crowdColor_ = SkinOf(open ? shop->SelectedItem(Framework::ShopItemType::ShopItemType2) : nullptr, crowdAuthored_);
  for (const auto& f : activeFollowers)
    if (f) Paint(*f, crowdColor_);
}

void PlayerControl::FixedUpdate() {
  const float dt = engine::Time::deltaTime();
  switch (CurrentState()) {
    case GameState::NotInGame: StepNotInGame(); break;
    case GameState::InGame: StepInGame(dt); break;
    case GameState::EOL: StepEoL(dt); break;
  }
}

void PlayerControl::StepNotInGame() {
  engine::Animator* anim = animationPlayer.get();
  if (!anim) return;
  // The celebration is left to play on after a win; idle takes over once neither of the two clips
  // is playing.
  if (!anim->IsPlaying(idleAnimation) && !anim->IsPlaying(celebrationAnimation)) anim->Play(idleAnimation);
}

void PlayerControl::StepInGame(float dt) {
  GameManager* gm = GameManager::Instance();
  const float h = (gm && gm->joystick) ? gm->joystick->Horizontal() : 0.0f;
  // Steering is a share of the forward speed: a stick reading of 1 with m_Speed 5 gives 3 units a
  // second sideways and 5 forward.
  steer = h * 0.6f;
  const Vector3 target = transform().position() + Vector3(steer, 0, 1) * dt * m_Speed;
  // With a Rigidbody the move goes through physics, so that trigger contacts follow from it; the
  // transform is set directly only when there is none.
  if (rb) rb->MovePosition(target);
  else transform().SetPosition(target);
  DigAndAnimate(dt, true);
}

void PlayerControl::StepEoL(float dt) {
  // Straight ahead at double speed; steer keeps its last in-game value.
  const Vector3 target = transform().position() + Vector3(0, 0, 1) * dt * m_Speed * 2.0f;
  if (rb) rb->MovePosition(target);
  else transform().SetPosition(target);
  // WinGame turns this time into the coin bonus, so a longer end run pays more.
  EOLTimePassed += dt;
  // False means that good food adds no followers during the end run, while bad food still takes
  // them.
  DigAndAnimate(dt, false);
}

// Shared by the in-game and the end run. It switches effects and animation to match whether the
// leader is eating, then lets the current trunk add or remove one follower per spawn period.
void PlayerControl::DigAndAnimate(float dt, bool growOnGood) {
  const bool eating = IsEating();
  if (digFX) {
    // digFX answers for all three effects: they are started and stopped together, and only on a
    // change, so a running effect is not restarted in each step.
    if (eating && !digFX->IsPlaying()) {
      PlayEffect(digFX.get());
      PlayEffect(digFX2.get());
      PlayEffect(digFX3.get());
    } else if (!eating && digFX->IsPlaying()) {
      StopEffect(digFX.get());
      StopEffect(digFX2.get());
      StopEffect(digFX3.get());
    }
  }
  const engine::AnimationTransition& chosen = eating ? runEatingAnimation : runDefaultAnimation;
  if (animationPlayer && !animationPlayer->IsPlaying(chosen)) animationPlayer->Play(chosen);
  if (engine::Transform* model = ModelNode()) {
    // The model is put back on its node's origin in every step, which clears any shift or tilt
    // left by a clip or by code.
    model->SetLocalPosition(Vector3(0));
    model->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
  }
  if (!eating) return;
  // Time gathers only while eating and carries over from one trunk to the next. With a period of
  // 0.5 and steps of 0.2 the sum goes 0.2, 0.4, 0.6: the third step acts and the extra 0.1 is
  // lost.
  followerSpawnTimer += dt;
  if (followerSpawnTimer < followerSpawnPeriod) return;
  // Leftover time is dropped: one tick per period at most.
  followerSpawnTimer = 0.0f;
  // Used without a check, so this relies on IsEating being true only while the clipper has a
  // current trunk.
  const DestructibleTrunk* trunk = clipper->currentPlatform.get();
  if (trunk->type == DestructibleTrunk::FoodType::bad) DeSpawnFollowers(1);
  else if (trunk->type == DestructibleTrunk::FoodType::good && growOnGood) SpawnFollower();
}

void PlayerControl::LateUpdate() {
  ApplySkins();
  // The dig tool cuts in Update; a drop in the trunk's material is one cut.
  DestructibleTrunk* trunk = measuredTrunk_.get();
  if (!trunk) return;
  const double area = trunk->MaterialArea();
  // The small margin keeps rounding noise in the area sum from counting as a cut. Several cuts
  // within one frame show up as a single drop and count once.
  if (area < measuredArea_ - 1e-9) ++cuts_;
  measuredArea_ = area;
}

void PlayerControl::UpdateParticleFX() {
  const DestructibleTrunk* trunk = clipper ? clipper->currentPlatform.get() : nullptr;
  // Only meaningful while a trunk is being eaten.
  if (!trunk) return;
  // The crumbs take the colour of the trunk's face, so this has to run after currentPlatform is
  // set; EnterTrunk calls it in that order.
  const std::shared_ptr<engine::Material>& face = const_cast<DestructibleTrunk*>(trunk)->faceMaterial.Shared();
  const engine::Color c = face->GetColor("_BaseColor", face->color);
  for (engine::ParticleEmitter* fx : {digFX.get(), digFX2.get(), digFX3.get()})
    if (fx) fx->startColor = c;
}

engine::Transform* PlayerControl::ModelNode() const {
  return animationPlayer ? &animationPlayer->transform() : nullptr;
}

engine::Transform* PlayerControl::LeaderParent() const { return transform().parent(); }

// ---- triggers --------------------------------------------------------------

void PlayerControl::OnTriggerEnter(engine::Collider& other) {
  const std::string& tag = other.gameObject().tag();
  if (tag == "Diggable") EnterTrunk(other);
  if (tag == "Portal") EnterPortal(other);
  if (tag == "Finish") EnterFinishVolume();
  if (tag == "Kill") EnterHazard();
  // Re-forming works in every state, the end run included.
  if (tag == "Reform") ReformFollowers();
}

void PlayerControl::EnterTrunk(engine::Collider& other) {
  DestructibleTrunk* trunk = other.gameObject().GetComponentInParent<DestructibleTrunk>();
  // A volume tagged for digging without a trunk has nothing to eat.
  if (!trunk) return;
  // A trunk can have several trigger volumes, so each entry counts how many of them the leader is
  // in. With two overlapping volumes the count goes 1, 2, and leaving the first brings it back to
  // 1 without ending the meal.
  auto inside = std::find_if(insideTrunks_.begin(), insideTrunks_.end(),
                             [&](const InsideTrunk& t) { return t.trunk.get() == trunk; });
  if (inside == insideTrunks_.end()) insideTrunks_.push_back({engine::Ref<DestructibleTrunk>(trunk), 1});
  else ++inside->volumes;
  EnterTrunk(*trunk);
}

void PlayerControl::EnterTrunk(DestructibleTrunk& trunk) {
  // Each trunk is eaten once per level.
  if (trunk.playerEntered) return;
  // Overlapping trunks: the first one stays current until it is left.
  if (!clipper || clipper->currentPlatform) return;
  // The counter's background warns while bad food is eaten. A trunk that is neither good nor bad
  // leaves it as it was.
  if (trunk.type == DestructibleTrunk::FoodType::bad) NegativeCounterUI();
  else if (trunk.type == DestructibleTrunk::FoodType::good) PositiveCounterUI();
  // Set only once the trunk is accepted. One refused above because another is current stays
  // unmarked, so LeaveTrunk can offer it again.
  trunk.playerEntered = true;
  clipper->currentPlatform = &trunk;
  clipper->ResetTouchPoints();
  followerSpawnPeriod = trunk.spawnPeriod;
  UpdateParticleFX();
  measuredTrunk_ = &trunk;
  // The area on entry is the baseline for LateUpdate, so cuts made before this trunk became
  // current are not counted.
  measuredArea_ = trunk.MaterialArea();
}

void PlayerControl::EnterPortal(engine::Collider& other) {
  // A gate was taken less than 0.5 s ago: this contact is ignored entirely.
  if (!portalReady) return;
  MathPortal* portal = other.gameObject().GetComponentInParent<MathPortal>();
  if (!portal) return;
  // A gate acts once.
  if (portal->passed) return;
  // Closed only after the gate proves usable, so touching a spent gate does not start the
  // cooldown. It keeps the leader from taking both of two gates standing side by side.
  portalReady = false;
  StartCoroutine(PortalCooldown());
  portal->OnPortalPassed();
  GameFeedback::Fire(GameFeedback::Cue::Gate, portal->transform().position());
  const int n = followerCount();
  // The gate gives the new crowd size and the difference is carried out. Ten followers at \"x 2\"
  // give 20 - 10 = 10 to spawn; at \"/ 3\" they give 3 - 10 = -7, so seven go. Three followers at
  // \"- 5\" give -5, which DeSpawnFollowers limits to the three there are.
  const int d = portal->GetNewFollowerCount(n) - n;
  // A gate that changes nothing, such as \"x 1\" on five followers, also lands here: nobody is
  // removed, but the counter shows its bad colour for half a second.
  if (d <= 0) {
    DeSpawnFollowers(-d);
    NegativeCounterUI();
    StartCoroutine(ResetToPositiveUI());
    return;
  }
  PlayEffect(duplicationFX.get());
  for (int i = 0; i < d; ++i) SpawnFollower();
  PositiveCounterUI();
}

void PlayerControl::EnterFinishVolume() {
  const GameState state = CurrentState();
  // First line: the end run begins; any further line ends it.
  if (state == GameState::InGame) EnterFinish();
  else if (state == GameState::EOL) WinGame();
}

void PlayerControl::EnterHazard() {
  // Past the finish, and outside play, hazards only hurt followers.
  if (CurrentState() != GameState::InGame) return;
  GameFeedback::Fire(GameFeedback::Cue::Fail, transform().position());
  StartCoroutine(HitReaction());
  // The manager needs no check: CurrentState reports InGame only when it has found one.
  GameManager::Instance()->FailGameAtCurrentLevel();
}

// The leader pitches forward and back while the camera shakes; the fail
// panel holds its contents back for as long (see DelayedReveal on the view).
engine::Routine PlayerControl::HitReaction() {
  // Held as a Ref and looked up again after each wait, because the camera can be destroyed while
  // the reaction is running.
  engine::Ref<engine::SceneCamera> cam = m_camera;
  const Vector3 camRest = cam ? cam->transform().localPosition() : Vector3(0);
  for (float t = 0; t < kHitSeconds; t += engine::Time::deltaTime()) {
    // k runs from 0 towards 1. The tilt follows half a sine wave, 0 degrees at the start, 55 at k
    // = 0.5 and back near 0 at the end, while the shake shrinks evenly: at k = 0.25 three quarters
    // of kShake is left.
    const float k = t / kHitSeconds;
    if (engine::Transform* model = ModelNode())
      model->SetLocalRotation(engine::QuaternionFromEuler(Vector3(55.0f * std::sin(k * 3.14159265f), 0, 0)));
    if (engine::SceneCamera* c = cam.get()) {
      const float amount = kShake * (1.0f - k);
      c->transform().SetLocalPosition(camRest + Vector3(engine::Random::Range(-amount, amount),
                                                        engine::Random::Range(-amount, amount), 0));
    }
    co_await engine::NextFrame();
  }
  // The last step of the loop stops short of k = 1, so the model and the camera are set exactly to
  // rest here.
  if (engine::Transform* model = ModelNode()) model->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
  if (engine::SceneCamera* c = cam.get()) c->transform().SetLocalPosition(camRest);
}

void PlayerControl::OnTriggerExit(engine::Collider& other) {
  // Only leaving food matters.
  if (other.gameObject().tag() != "Diggable") return;
  LeaveTrunk(other);
}

void PlayerControl::LeaveTrunk(engine::Collider& other) {
  DestructibleTrunk* trunk = other.gameObject().GetComponentInParent<DestructibleTrunk>();
  auto inside = std::find_if(insideTrunks_.begin(), insideTrunks_.end(),
                             [&](const InsideTrunk& t) { return t.trunk.get() == trunk; });
  if (inside != insideTrunks_.end() && --inside->volumes > 0) return;  // still in another of its volumes
  if (inside != insideTrunks_.end()) insideTrunks_.erase(inside);
  // Whichever trunk was left, digging stops.
  if (clipper) clipper->currentPlatform = nullptr;
  measuredTrunk_ = nullptr;
  StartCoroutine(ResetToPositiveUI());
  // Food laid end to end: the next one was entered while this one was eaten.
  std::erase_if(insideTrunks_, [](const InsideTrunk& t) { return !t.trunk; });
  // Vanished trunks were dropped just above, so each entry can be dereferenced. They are tried in
  // the order they were entered; one already eaten is refused by its playerEntered mark, and the
  // search ends at the first that is accepted.
  for (InsideTrunk& next : insideTrunks_) {
    EnterTrunk(*next.trunk);
    if (clipper && clipper->currentPlatform) break;
  }
}

engine::Routine PlayerControl::PortalCooldown() {
  co_await engine::WaitForSeconds(0.5f);
  portalReady = true;
}

// ---- formation -------------------------------------------------------------

SlotBook& PlayerControl::Slots() const {
  // The book is built on first use and again when the holder is no longer the one it was built
  // for. The formation methods fetch it through here, so they do not work on slots of an earlier
  // holder.
  const engine::GameObject* holder = spawnPointsHolder.get();
  const engine::Transform* h = holder ? &holder->transform() : nullptr;
  if (!slots_.BuiltFor(h)) slots_.Build(h, &transform());
  return slots_;
}

// Picks a slot but does not take it: the caller has to mark it with OccupySpawnPosition before
// asking again. With no slot to give, the follower is placed on the leader and localPos keeps its
// default.
SpawnPosition PlayerControl::GetNewSpawnPosition() const {
  SpawnPosition s;
  const Vector3 leader = transform().position();
  s.realPos = leader;
  const SlotBook& book = Slots();
  if (const int i = book.Nearest(leader); i >= 0) {
    s.realPos = book.WorldPosition(i);
    s.localPos = book.slot(i).local;
  }
  // The world position is kept at the leader's height, whatever height the slot has.
  s.realPos.y = leader.y;
  return s;
}

// Null has two meanings here: no slot at that position, or a slot that has no marker object of its
// own.
engine::Transform* PlayerControl::GetSpawn(const Vector3& localPos) const {
  const SlotBook& book = Slots();
  const int i = book.Find(localPos);
  return i < 0 ? nullptr : book.slot(i).marker;
}

// The two outputs are written only when true is returned. Where the slot has a marker, its present
// position is used instead of the one stored in the book, so a moved marker is followed.
bool PlayerControl::FindSlot(const Vector3& localPos, engine::GameObject*& holder, Vector3& local) const {
  const SlotBook& book = Slots();
  const int i = book.Find(localPos);
  if (i < 0 || !book.holder()) return false;
  holder = &book.holder()->gameObject();
  const SlotBook::Slot& slot = book.slot(i);
  local = slot.marker ? slot.marker->localPosition() : slot.local;
  return true;
}

void PlayerControl::OccupySpawnPosition(const Vector3& localPos) {
  // No slot there (a crowd larger than the formation): nothing to mark.
  SlotBook& book = Slots();
  if (const int i = book.Find(localPos); i >= 0) book.Take(i);
}

// A follower that never had a slot, because the formation was full, has nothing to give back and
// is passed over.
void PlayerControl::FreeSpawnPosition(const Vector3& localPos) {
  SlotBook& book = Slots();
  if (const int i = book.Find(localPos); i >= 0) book.Free(i);
}

void PlayerControl::PoolFollowers() {
  engine::Transform* parent = LeaderParent();
  for (int i = 0; i < kPoolSize; ++i) {
    engine::GameObject* go = engine::world().Instantiate(followerTemplate, parent);
    // Switched off before the object is deactivated, so a pooled follower is not taken for a
    // member of the crowd.
    if (FollowerControl* fc = go->GetComponent<FollowerControl>()) fc->isActive = false;
    go->SetActive(false);
    followerPool.emplace_back(go);
  }
}

// Finds the smallest n with 1 + 2 + ... + n at least followers / 6, as ring n has room for 6n.
// Twenty followers give q = 3: n = 1 sums to 1, n = 2 to 3, so two rings. The division rounds
// down, and even an empty crowd gets one ring.
int PlayerControl::RingCountFor(int followers) {
  const int q = followers / 6;
  for (int n = 1; n <= 99; ++n)
    if (n * (n + 1) / 2 >= q) return n;
  return 0;
}

void PlayerControl::UpdateBoundingColSize() {
  // Each ring adds 0.25 to the base. With baseBound 0.5 and 20 followers, two rings make a radius
  // of 1.0 and a cutting diameter of 2.0.
  const float radius = baseBound + static_cast<float>(RingCountFor(followerCount())) * 0.25f;
  if (boundaryCol) boundaryCol->radius = radius;
  // The tool cuts with half its diameter, so the hole matches the boundary.
  if (clipper) clipper->diameter = radius * 2.0f;
  if (digFX2) digFX2->radius = radius;
  if (digFX3) digFX3->radius = radius;
}

Vector3 PlayerControl::RandomCircle(const Vector3& center, float radius) {
  // The point lies on the circle itself, not inside it. Angle 0 points along +z, and the height
  // stays that of the centre.
  const float a = glm::radians(engine::Random::value() * 360.0f);
  return Vector3(center.x + std::sin(a) * radius, center.y, center.z + std::cos(a) * radius);
}

// ---- crowd -----------------------------------------------------------------

void PlayerControl::SpawnFollower() {
  engine::GameObject* go = nullptr;
  // Pooled objects may have been destroyed in the meantime; their empty references are discarded
  // until a live one turns up. If none is left, a new follower is created, so kPoolSize does not
  // limit the crowd.
  while (!go && !followerPool.empty()) {
    go = followerPool.back().get();
    followerPool.pop_back();
  }
  if (go) go->SetActive(true);
  else go = engine::world().Instantiate(followerTemplate, LeaderParent());

  // As a child of the leader, the follower is carried along with it and its slot can be kept as a
  // local position.
  go->transform().SetParent(&transform(), true);
  FollowerControl* fc = go->GetComponent<FollowerControl>();
  fc->isActive = true;
  fc->SetLeader(&transform());
  // Choosing, remembering and taking the slot belong together: m_spawnPos is the key by which the
  // slot is freed later, and it must be taken before the next follower asks.
  const SpawnPosition s = GetNewSpawnPosition();
  fc->m_spawnPos = s.localPos;
  go->transform().SetPosition(s.realPos);
  OccupySpawnPosition(fc->m_spawnPos);
  if (engine::Rigidbody* body = go->GetComponent<engine::Rigidbody>()) body->FreezeAllRotations();
  activeFollowers.emplace_back(go);
  // A follower from the pool may have missed a change of skin, since ApplySkins paints only the
  // active ones.
  Paint(*go, crowdColor_);
  fc->PopIn();
  if (spawnFX) BurstPool(spawnFX, spawnPool_).EmitBurstAt(s.realPos, EffectRotation());
  // Both updates read the crowd size, so they come after the follower has joined the list.
  UpdateFollowerCountUI();
  UpdateBoundingColSize();
}

void PlayerControl::DeSpawnFollowers(int count) {
  const int n = followerCount();
  // Asking for more than there are empties the crowd, and a negative count removes nobody.
  const int k = std::clamp(count, 0, n);
  const int lower = n - k;
  // Goes from the back so that each removal leaves the lower indices valid. With 10 followers and
  // a count of 3 it takes 9, 8 and 7. Entries whose object is gone count as removed too.
  for (int i = n - 1; i >= lower; --i) {
    engine::GameObject* go = activeFollowers[static_cast<size_t>(i)].get();
    if (go) DeSpawnFollower(go, false);
    else activeFollowers.erase(activeFollowers.begin() + i);
  }
  UpdateFollowerCountUI();
  // In the end run the level is won once the crowd is gone.
  if (CurrentState() == GameState::EOL && activeFollowers.empty()) WinGame();
}

void PlayerControl::DeSpawnFollower(engine::GameObject* followerObj, bool updateUI) {
  if (!followerObj) return;
  // From the back: removals from the end of the crowd find theirs at once.
  auto it = std::find_if(activeFollowers.rbegin(), activeFollowers.rend(),
                         [&](const engine::Ref<engine::GameObject>& r) { return r.get() == followerObj; });
  // Not in the crowd (a second hazard contact of a follower already removed).
  if (it == activeFollowers.rend()) return;
  // A reverse iterator's base points one element further on, so it is advanced once to erase the
  // follower that was found.
  activeFollowers.erase(std::next(it).base());
  followerPool.emplace_back(followerObj);
  FollowerControl* fc = followerObj->GetComponent<FollowerControl>();
  // The slot is looked up by the position stored at spawn or at the last reform, and becomes
  // available to the next follower.
  FreeSpawnPosition(fc->m_spawnPos);
  fc->isActive = false;

  // Read before the object is deactivated; the decal and the burst both appear where the follower
  // stood.
  const Vector3 at = followerObj->transform().position();
  // Only the splat depends on this limit. When many followers go at once, the later ones leave
  // without a splat, but they still get their burst.
  if (currentDecals < maxDecals && splatterDecal) {
    const float yaw = static_cast<float>(engine::Random::Range(0, 360));
    splatterInstance = engine::world().Instantiate(splatterDecal, at, engine::QuaternionFromEuler(Vector3(0, yaw, 0)));
    currentDecals += 1.0f;
    StartCoroutine(DespawnDecal());
  }
  if (despawnFX) BurstPool(despawnFX, despawnPool_).EmitBurstAt(at, EffectRotation());
  // Runs after the follower has left the list, so the boundary and the cutting width shrink to the
  // smaller crowd.
  UpdateBoundingColSize();
  followerObj->SetActive(false);
  if (updateUI) UpdateFollowerCountUI();
}

engine::ParticleEmitter& PlayerControl::BurstPool(const engine::TemplateRef& templ, engine::Ref<engine::ParticleEmitter>& pool) {
  // Made on first use and again after a scene load took the last one.
  if (!pool) pool = engine::ParticleEmitter::InstantiateBurstPool(templ);
  return *pool;
}

engine::Routine PlayerControl::DespawnDecal() {
  // Read before the first wait, because the next follower to go overwrites splatterInstance.
  if (engine::GameObject* decal = splatterInstance.get()) engine::Destroy(decal, 1.0f);
  co_await engine::WaitForSeconds(0.5f);
  // The place is given back after 0.5 s, while the splat is destroyed with a delay of 1 s. The
  // limit therefore governs how fast splats are made, not how many can be seen.
  currentDecals -= 1.0f;
}

void PlayerControl::ReformFollowers() {
  // One reform per 0.7 s.
  if (reformed) return;
  // All slots are freed before any is handed out again. Done in one pass, the first followers
  // would find places near the leader still held by others, and the gaps would not close.
  for (const auto& f : activeFollowers)
    if (f) FreeSpawnPosition(f->GetComponent<FollowerControl>()->m_spawnPos);
  for (const auto& f : activeFollowers) {
    if (!f) continue;
    FollowerControl* fc = f->GetComponent<FollowerControl>();
    // Each follower takes its slot before the next one chooses, so two of them are not sent to the
    // same place.
    fc->m_spawnPos = GetNewSpawnPosition().localPos;
    fc->WalkToNewPosition();
    OccupySpawnPosition(fc->m_spawnPos);
  }
  reformed = true;
  StartCoroutine(ReformFollowersCooldown());
  UpdateBoundingColSize();
}

engine::Routine PlayerControl::ReformFollowersCooldown() {
  co_await engine::WaitForSeconds(0.7f);
  reformed = false;
}

void PlayerControl::UpdateFollowerCountUI() {
  // The leader counts too.
  if (followerCountText) followerCountText->SetText(std::to_string(followerCount() + 1));
}

void PlayerControl::PositiveCounterUI() {
  // The two backgrounds are switched as a pair, so one shows while the other is hidden; each may
  // be missing on its own.
  if (CountBG_good) CountBG_good->SetActive(true);
  if (CountBG_bad) CountBG_bad->SetActive(false);
}

void PlayerControl::NegativeCounterUI() {
  if (CountBG_good) CountBG_good->SetActive(false);
  if (CountBG_bad) CountBG_bad->SetActive(true);
}

engine::Routine PlayerControl::ResetToPositiveUI() {
  co_await engine::WaitForSeconds(0.5f);
  PositiveCounterUI();
}

// ---- end of level ----------------------------------------------------------

void PlayerControl::MoveCameraTo(const Vector3& localTarget, float fovTarget) {
  if (!m_camera) return;
  // The callback holds its own Ref, as the camera may be gone before the tween is over.
  engine::Ref<engine::SceneCamera> cam = m_camera;
  engine::Tween::MoveLocal(cam->gameObject(), localTarget, 1.0f, [cam, fovTarget] {
    if (engine::SceneCamera* c = cam.get())
      c->fieldOfView = engine::Lerp(c->fieldOfView, fovTarget, 2.0f * engine::Time::deltaTime());
  });
}

void PlayerControl::EnterFinish() {
  // The manager exists, since the caller has just seen InGame. The state changes first, so the
  // next physics step already belongs to the end run.
  GameManager::Instance()->StartEOL();
  GameFeedback::Fire(GameFeedback::Cue::Finish, transform().position());
  // The confetti marker is found by its scene name, so the game builds with or
  // without the decoration that provides it.
  engine::GameObject* group = nullptr;
  // Searches root by root and stops at the first match; without one, the finish goes on with no
  // confetti.
  for (engine::GameObject* root : engine::world().roots()) {
    for (engine::Component* c : root->GetComponentsInChildren<engine::Component>())
      if (c->TypeName() == "EOLConfettiGroup") {
        group = &c->gameObject();
        break;
      }
    if (group) break;
  }
  if (group) {
    for (engine::ParticleEmitter* fx : group->GetComponentsInChildren<engine::ParticleEmitter>()) fx->Play();
    if (engine::ParticleEmitter* own = group->GetComponent<engine::ParticleEmitter>()) own->Play();
  }
  if (EOLCamera) MoveCameraTo(EOLCamera->transform().localPosition(), EOLCameraFov);
}

float PlayerControl::CoinMultiplier(float eolSeconds) {
  // Rounds down to half steps: 3.7 s doubles to 7.4, is cut to 7 and gives 3.5. Less than half a
  // second gives 0.
  return static_cast<float>(static_cast<int>(eolSeconds * 2.0f)) * 0.5f;
}

void PlayerControl::WinGame() {
  // Both callers check for the EOL state first, which requires a manager, so gm is used below
  // without a check.
  GameManager* gm = GameManager::Instance();
  StopEffect(digFX.get());
  StopEffect(digFX2.get());
  StopEffect(digFX3.get());
  // Brings the camera from the finish view to a fixed place relative to its parent, with the field
  // of view it had at the start.
  MoveCameraTo(Vector3(0, 6, -4.55f), initialFov);
  if (animationPlayer && !animationPlayer->IsPlaying(celebrationAnimation)) animationPlayer->Play(celebrationAnimation);
  if (engine::Transform* model = ModelNode()) {
    model->SetLocalPosition(Vector3(0));
    model->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
  }
  if (confettiShower) {
    // The leader's local position is used as a world position, as authored.
    const Vector3 l = transform().localPosition();
    // Creates one shower at double size, starts it and returns its emitter, which is null if the
    // template's root has none; PlayEffect accepts that.
    auto shower = [&](float dx, const Vector3& euler) {
      engine::GameObject* go =
          engine::world().Instantiate(confettiShower, l + Vector3(dx, 2, 1), engine::QuaternionFromEuler(euler));
      go->transform().SetLocalScale(Vector3(2));
      engine::ParticleEmitter* fx = go->GetComponent<engine::ParticleEmitter>();
      PlayEffect(fx);
      return fx;
    };
    // The two showers mirror each other: the sideways shift and the second and third angles change
    // sign, so they stand on either side of the leader.
    confettiInstance1 = shower(-1.3f, Vector3(-240, -60, -150));
    confettiInstance2 = shower(1.3f, Vector3(-240, 60, 150));
  }
  GameFeedback::Fire(GameFeedback::Cue::Win, transform().position());
  // The game manager adds, shows and saves the bonus with the win.
  gm->WinWithCoinBonus(CoinMultiplier(EOLTimePassed));
}
