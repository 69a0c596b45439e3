/*
 * Builds scene objects, wakes them, runs them frame by frame and takes them down. Loaded,
 * instantiated and created objects all enter through Place, and components reach the pass lists
 * once they are awoken. Tick drives each frame: starts, fixed steps, updates and routines, with a
 * Sweep after each pass to carry out the destroys asked for meanwhile. Flags on each component
 * record which moments it has had, so the paths that wake, enable and disable it can overlap
 * without repeating a call. Pass lists get holes during a pass and are compacted between passes,
 * which keeps indices valid while handlers run.
 */
#include "engine/World.h"

#include <algorithm>
#include <utility>

#include "engine/Physics.h"
#include "engine/Prefs.h"

namespace engine {

namespace {
// Shared by every world, so a world made where an old one was never repeats its versions.
std::uint64_t g_structureStamp = 0;
}

namespace detail {
// Both clocks read the current world, so they throw std::logic_error when none exists. The time is
// game time: it stands still at time scale 0, while the frame count goes on.
double RoutineClock() { return World::Current().time(); }
long long RoutineFrame() { return World::Current().frameCount(); }
}  // namespace detail

World::World(std::string assetDir)
    : assetDir_(std::move(assetDir)), loader_(std::make_unique<SceneLoader>(assetDir_)), physics_(std::make_unique<Physics>(*this)) {
  // The newest world takes over as current, even if an older one is still alive.
  current_ = this;
}

// Objects kept across loads carry scene index -1, which UnloadScenes passes over. Setting every
// index to 0 first makes them go too.
World::~World() {
  // Tear down like a scene unload so every OnDisable/OnDestroy runs.
  for (auto& o : objects_) o->sceneIndex_ = 0;
  UnloadScenes();
  // Kept checked copies go while this world is still the current one.
  loader_.reset();
  // A newer world may have become current in the meantime; its pointer must stay.
  if (current_ == this) current_ = nullptr;
}

void World::NoCurrentWorld() {
  throw std::logic_error("no World exists; create an engine::World before touching scene objects");
}

// ---------------------------------------------------------------- scenes

void World::SetSceneList(std::vector<std::string> files) { loader_->SetSceneList(std::move(files)); }
void World::LoadSceneList() { loader_->LoadSceneList(); }
const std::vector<std::string>& World::sceneList() const { return loader_->sceneList(); }
std::vector<std::string> World::ValidateScene(int index) { return loader_->Validate(index); }
TemplateRef World::LoadTemplate(const std::string& path) { return loader_->LoadTemplate(path); }

// Validation throws before anything is unloaded, so a bad file leaves the open scene running.
// Objects marked by DontDestroyOnLoad stay beside the new ones.
void World::LoadSceneNow(int index) {
  // Checked once per file; a reload builds from the kept parse.
  if (const auto problems = loader_->Validate(index); !problems.empty()) throw SceneLoadError(JoinProblems(problems));
  UnloadScenes();
  BuiltObjects built = loader_->BuildScene(index);
  // Copied out because Place takes the built objects by move, and the roots are needed afterwards
  // to start the waking walk.
  std::vector<GameObject*> created = built.roots;
  // Set before anything wakes: objects that an Awake handler creates take their scene from
  // activeScene_ and must belong to the new scene.
  activeScene_ = index;
  Place(std::move(built), nullptr, index);
  AwakeObjects(created);
}

// Only notes the index; Tick does the load after the frame's last pass. A second call before then
// replaces the first, and a negative index cancels a waiting load.
void World::LoadScene(int index) { pendingScene_ = index; }

// ---------------------------------------------------------------- objects

void World::Place(BuiltObjects built, Transform* parent, int sceneIndex) {
  structureVersion_ = ++g_structureStamp;
  for (auto& o : built.objects) {
    o->world_ = this;
    o->sceneIndex_ = sceneIndex;
    // Listed for type queries as soon as it is placed, before Awake, so handlers of the same batch
    // can find each other whatever their order.
    for (auto& c : o->components_) ListComponent(c.get());
    objects_.push_back(std::move(o));
  }
  for (GameObject* root : built.roots) {
    if (!parent) {
      roots_.push_back(root);
      continue;
    }
    root->transform().parent_ = parent;
    root->transform().MarkSubtree();
    GameObject::HierarchyChanged();
    parent->children_.push_back(&root->transform());
  }
}

// Nothing is woken here: components added to the object later are woken one by one through
// ComponentAdded.
GameObject* World::CreateObject(const std::string& name, Transform* parent) {
  BuiltObjects built;
  built.objects.push_back(std::make_unique<GameObject>(name));
  GameObject* raw = built.objects.back().get();
  built.roots.push_back(raw);
  Place(std::move(built), parent, SceneForNewObjects());
  return raw;
}

GameObject* World::PlaceCopy(const TemplateRef& templ, Transform* parent) {
  BuiltObjects built = loader_->BuildTemplate(templ);
  GameObject* raw = built.roots.front();
  // The template's own placement is local to the new parent.
  Place(std::move(built), parent, SceneForNewObjects());
  return raw;
}

// Awake and OnEnable have run for an active copy by the time this returns; Start waits for the
// next StartPending.
GameObject* World::Instantiate(const TemplateRef& templ, Transform* parent) {
  GameObject* raw = PlaceCopy(templ, parent);
  AwakeObjects({raw});
  return raw;
}

GameObject* World::Instantiate(const TemplateRef& templ, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  GameObject* raw = PlaceCopy(templ, parent);
  // Placed before it wakes: an effect that bursts in Awake bursts here, not
  // at the origin.
  raw->transform().SetPosition(position);
  raw->transform().SetRotation(rotation);
  AwakeObjects({raw});
  return raw;
}

void World::Destroy(Object* obj, float delay) {
  if (!obj || obj->IsDestroyed()) return;
  // With the clock at 10, a delay of 2 falls due at 12 and a negative delay at 10. The life token
  // lets Sweep tell that the object has gone before its turn without reading the pointer.
  destroyQueue_.push_back({obj, obj->LifeToken(), time_ + std::max(0.0f, delay)});
  // Only a destroy now hides the object from queries before the sweep; a
  // timed one changes the tree when it runs.
  if (delay > 0) return;
  obj->pendingDestroy_ = true;
  // Makes the kept answers of FindObjectsOfType stale at once, since the structure version does
  // not move until the sweep.
  ++destroyRequests_;
}

void World::DontDestroyOnLoad(GameObject* go) {
  // Unloading decides by the root alone, so marking a child without its root would not keep it.
  GameObject* root = go;
  while (root->transform().parent()) root = &root->transform().parent()->gameObject();
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    // The whole tree is marked, so a child that later leaves it and becomes a root of its own also
    // survives a load.
    g->sceneIndex_ = -1;
    for (Transform* c : g->transform().children()) stack.push_back(&c->gameObject());
  }
}

// For "Menu/Panel/Play" the root must be named "Menu" and the rest, "Panel/Play", is looked up
// below it. Several roots may share the name: when one lacks the rest, the next is tried. Inactive
// roots are searched as well, unlike in FindWithTag.
GameObject* World::FindByPath(const std::string& path) const {
  const auto slash = path.find('/');
  const std::string head = path.substr(0, slash);
  for (GameObject* r : roots_) {
    if (r->name() != head || r->IsPendingDestroy()) continue;
    if (slash == std::string::npos) return r;
    if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

// Walks depth-first in tree order; roots and children are pushed in reverse so that the first
// comes off the stack first. An inactive or doomed object hides its whole subtree.
GameObject* World::FindWithTag(const std::string& tag) const {
  std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (!g->activeInHierarchy() || g->IsPendingDestroy()) continue;
    if (g->tag() == tag) return g;
    const auto& kids = g->transform().children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  return nullptr;
}

// Brings roots_ in line with the object's present parent and may be called when nothing changed.
// An object that becomes a root goes to the end of the list.
void World::RootsChanged(GameObject* go) {
  const bool isRoot = go->transform().parent() == nullptr;
  auto it = std::find(roots_.begin(), roots_.end(), go);
  if (isRoot && it == roots_.end()) roots_.push_back(go);
  if (!isRoot && it != roots_.end()) roots_.erase(it);
}

// ---------------------------------------------------------------- lifecycle

void World::AwakeObjects(const std::vector<GameObject*>& created) {
  // The components are gathered before any handler runs, so an Awake that adds components or
  // children does not disturb the walk.
  std::vector<Component*> toWake;
  std::vector<GameObject*> stack(created.rbegin(), created.rend());
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    // Inactive subtrees stay unawoken until ActivationChanged brings them here again.
    if (!g->activeInHierarchy()) continue;
    g->everActive_ = true;
    for (auto& c : g->components_) toWake.push_back(c.get());
    const auto& kids = g->transform().children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  // Lower execution orders wake first and equal ones keep tree order: 0, -10, 0 becomes -10
  // followed by the two zeros as they stood.
  std::stable_sort(toWake.begin(), toWake.end(), [](Component* a, Component* b) { return a->executionOrder_ < b->executionOrder_; });
  for (Component* c : toWake) {
    // A handler earlier in this loop may already have woken it, for instance by activating its
    // object.
    if (c->awoken_) continue;
    EnlistAwoken(c);
    Guard(c, "Awake", [&] { c->Awake(); });
  }
  // A second loop, so that every Awake of the batch has run before this loop's first OnEnable. The
  // state is read again because an Awake may have disabled a component or its object.
  for (Component* c : toWake) {
    if (c->enabled_ && !c->enabledCalled_ && c->isActiveAndEnabled()) {
      // Set before the call, so a handler that toggles its own state finds the flag up to date and
      // OnEnable is not delivered twice.
      c->enabledCalled_ = true;
      Guard(c, "OnEnable", [&] { c->OnEnable(); });
    }
  }
}

// A component on an inactive object is listed for queries but not awoken; that happens when the
// object is activated.
void World::ComponentAdded(Component* c) {
  structureVersion_ = ++g_structureStamp;
  ListComponent(c);
  if (!c->gameObject().activeInHierarchy() || c->awoken_) return;
  EnlistAwoken(c);
  Guard(c, "Awake", [&] { c->Awake(); });
  if (c->enabled_ && !c->enabledCalled_ && c->isActiveAndEnabled()) {
    c->enabledCalled_ = true;
    Guard(c, "OnEnable", [&] { c->OnEnable(); });
  }
}

// Numbers the queried types densely from 0 on first use. The numbers are shared by all worlds, and
// each world grows its own keptQueries_ to fit.
size_t World::NextQueryId() {
  static size_t next = 0;
  return next++;
}

void World::ListComponent(Component* c) {
  if (c->listed_) return;
  const size_t slot = static_cast<size_t>(c->typeSlot());
  if (slot >= byType_.size()) byType_.resize(slot + 1);
  // Its place in the list is remembered so that UnlistComponent can take it out without a search.
  c->typeIndex_ = byType_[slot].size();
  byType_[slot].push_back(c);
  c->listed_ = true;
}

void World::UnlistComponent(Component* c) {
  if (!c->listed_) return;
  // Swapped out: the query order is repeatable, it was never the tree's.
  auto& list = byType_[static_cast<size_t>(c->typeSlot())];
  Component* last = list.back();
  // Removing A from [A, B, C] leaves [C, B], and C's index becomes 0. When c is itself the last
  // entry it is written over itself and popped.
  list[c->typeIndex_] = last;
  last->typeIndex_ = c->typeIndex_;
  list.pop_back();
  c->listed_ = false;
}

void World::EnlistAwoken(Component* c) {
  c->awoken_ = true;
  // Bit k of moments_ puts the component in list k: 0 for FixedUpdate, 1 for Update, 2 for
  // LateUpdate. A type with bits 0 and 2 joins two lists and costs nothing in the Update pass. The
  // stored indices let destruction clear the slots directly.
  for (unsigned k = 0; k < 3; ++k) {
    if (!(c->moments_ & (1u << k))) continue;
    c->passIndex_[k] = passes_[k].size();
    passes_[k].push_back(c);
  }
  c->unstartedIndex_ = unstarted_.size();
  unstarted_.push_back(c);
  // Grows and is not reduced on destruction, so StartPending can tell from it that something new
  // has awoken.
  ++awokenCount_;
}

void World::ActivationChanged(GameObject* go) {
  if (go->activeInHierarchy()) {
    // Wakes what was never active and enables what it finds. The walk below picks up components
    // still without their OnEnable; enabledCalled_ keeps it from repeating one.
    AwakeObjects({go});
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      if (!g->activeInHierarchy()) continue;
      for (auto& c : g->components_)
        if (c->awoken_ && c->enabled_ && !c->enabledCalled_) {
          c->enabledCalled_ = true;
          Guard(c.get(), "OnEnable", [&] { c->OnEnable(); });
        }
      for (Transform* k : g->transform().children()) stack.push_back(&k->gameObject());
    }
  } else {
    // No test for activity here, since the subtree is already inactive. enabledCalled_ picks out
    // the components that had an OnEnable and are owed the matching OnDisable.
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      for (auto& c : g->components_)
        if (c->enabledCalled_) {
          c->enabledCalled_ = false;
          Guard(c.get(), "OnDisable", [&] { c->OnDisable(); });
        }
      for (Transform* k : g->transform().children()) stack.push_back(&k->gameObject());
    }
  }
}

void World::ComponentEnabledChanged(Component* c) {
  // Counted even for an unawoken or hidden component, since StartPending compares this number to
  // decide whether to look again.
  ++enabledChanges_;
  // Before Awake the enabled flag alone matters; AwakeObjects reads it when the component wakes.
  if (!c->awoken_) return;
  if (c->enabled_ && !c->enabledCalled_ && c->isActiveAndEnabled()) {
    c->enabledCalled_ = true;
    Guard(c, "OnEnable", [&] { c->OnEnable(); });
  } else if (!c->enabled_ && c->enabledCalled_) {
    c->enabledCalled_ = false;
    Guard(c, "OnDisable", [&] { c->OnDisable(); });
  }
}

template <class F>
void World::ForEachComponent(unsigned moment, F&& f) {
  // Components created during the pass are appended and wait for the next.
  const std::vector<Component*>& pass = passes_[moment == kMomentFixedUpdate ? 0 : moment == kMomentUpdate ? 1 : 2];
  // Handlers may append to this list and move its storage, so it is walked by index up to the size
  // it had at the start.
  const size_t n = pass.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = pass[i];
    // Tested at each component's turn: one disabled or marked for destruction earlier in the same
    // pass is skipped. Null entries are holes left by destroyed components.
    if (!c || !c->started_ || c->IsPendingDestroy() || !c->isActiveAndEnabled()) continue;
    f(c);
  }
}

void World::StartPending() {
  // Nothing shown, enabled or awoken since the last pass: nothing new can start.
  const StartScan scan{GameObject::hierarchyEpoch(), enabledChanges_, awokenCount_};
  if (scan == lastStartScan_) return;
  // Stored before the handlers run: if a Start awakens a component and the count goes from 5 to 6,
  // the next frame sees a difference and scans again.
  lastStartScan_ = scan;
  // Only the components not started yet, in the order they were awoken.
  const size_t n = unstarted_.size();
  // Components awoken by a Start are appended past n and get their own Start in the next frame.
  for (size_t i = 0; i < n; ++i) {
    Component* c = unstarted_[i];
    if (!c || c->started_ || c->IsPendingDestroy() || !c->isActiveAndEnabled()) continue;
    // Set before the call, so a Start that throws is logged and not tried again.
    c->started_ = true;
    Guard(c, "Start", [&] { c->Start(); });
  }
  // Closes the gaps without changing the order: [started, waiting, null, waiting] shrinks to the
  // two waiting ones at 0 and 1. The index is renewed because DestroyComponentNow uses it to clear
  // the slot.
  size_t kept = 0;
  for (Component* c : unstarted_) {
    if (!c || c->started_) continue;
    c->unstartedIndex_ = kept;
    unstarted_[kept++] = c;
  }
  unstarted_.resize(kept);
}

void World::LogStopped(const Component* c, const char* moment, const std::exception& e) {
  Log::Error(c->TypeName() + " on " + c->gameObject().Path() + ": " + moment + " stopped: " + e.what());
}

void World::RunFixedStep() {
  // While this is set, deltaTime() answers 0.02, so movement code reads the right step in
  // FixedUpdate and in anything the physics step calls.
  inFixedStep_ = true;
  ForEachComponent(kMomentFixedUpdate, [&](Component* c) { Guard(c, "FixedUpdate", [&] { c->FixedUpdate(); }); });
  // Objects destroyed in FixedUpdate leave before physics steps; the second sweep removes those
  // destroyed during the step.
  Sweep();
  physics_->Step(kFixedDeltaTime);
  Sweep();
  inFixedStep_ = false;
}

void World::Tick(float dt) {
  // The order of one frame, and why:
  ++frame_;
  // Real time is added before scaling: at time scale 0.5 a dt of 0.02 adds 0.02 here and 0.01 to
  // game time.
  unscaledTime_ += dt;
  unscaledDeltaTime_ = dt;
  dt *= timeScale_;
  time_ += dt;  // 1. advance the clock: waits and timers below see this frame's time
  deltaTime_ = dt;
  // Moves a fifth of the way to each new frame time: from 0.016, a frame of 0.026 gives 0.018. The
  // first frame has no past to blend with and is taken whole.
  smoothDeltaTime_ = frame_ == 1 ? dt : smoothDeltaTime_ + (dt - smoothDeltaTime_) * 0.2f;
  StartPending();  // 2. first frames: everything created before this frame is started before it updates
  Sweep();
  fixedAccumulator_ += dt;  // 3. physics steps at a fixed 0.02 s: movement and contacts do not depend on the frame rate
  int steps = 0;
  // An accumulated 0.05 gives two steps and carries 0.01 over. The small tolerance keeps float
  // rounding from putting off a step that is due.
  while (fixedAccumulator_ >= kFixedDeltaTime - 1e-6f && steps < kMaxFixedStepsPerFrame) {
    RunFixedStep();
    fixedAccumulator_ -= kFixedDeltaTime;
    ++steps;
  }
  if (steps == kMaxFixedStepsPerFrame) fixedAccumulator_ = 0;  // a long stall must not snowball into more steps
  ForEachComponent(kMomentUpdate, [&](Component* c) { Guard(c, "Update", [&] { c->Update(); }); });  // 4. per-frame behaviour
  Sweep();
  ResumeRoutines(WaitKind::Seconds);  // 5. routines waiting on time or the next frame resume after Update
  Sweep();
  ForEachComponent(kMomentLateUpdate, [&](Component* c) { Guard(c, "LateUpdate", [&] { c->LateUpdate(); }); });  // 6. followers of moved objects
  Sweep();
  ResumeRoutines(WaitKind::EndOfFrame);  // 7. end-of-frame routines see the finished frame
  Sweep();
  if (pendingScene_ >= 0) {  // 8. scene loads replace the open scenes only between frames
    const int next = pendingScene_;
    // Cleared before loading, so a LoadScene asked by a handler of the incoming scene is kept for
    // the next frame.
    pendingScene_ = -1;
    LoadSceneNow(next);
  }
  Prefs::RetryPending();  // 9. saves the store refused earlier land once it takes writes again
}

// ---------------------------------------------------------------- routines

void World::StartRoutine(Component* owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return;
  // Runs to its first wait right here, inside the caller. A routine that ends without waiting is
  // freed below and does not enter the list.
  h.resume();
  if (h.promise().error) {
    try {
      std::rethrow_exception(h.promise().error);
    } catch (const std::exception& e) {
      Log::Error(owner->TypeName() + " on " + owner->gameObject().Path() + ": routine stopped: " + e.what());
    }
  }
  if (h.done()) {
    h.destroy();
    return;
  }
  routines_.push_back({owner, owner->LifeToken(), h});
  ++owner->liveRoutines_;
}

void World::StopRoutines(Component* owner) {
  // Most components run none: removing a crowd must not scan every routine per component.
  for (auto& r : routines_) {
    if (owner->liveRoutines_ == 0) return;
    if (r.owner != owner || !r.handle) continue;
    r.handle.destroy();
    // Emptied rather than erased: ResumeRoutines walks the list by index and removes empty entries
    // when it is through.
    r.handle = {};
    --owner->liveRoutines_;
  }
}

// Ended routines can leave empty entries until the next resume pass, so the list's size would
// count too many.
size_t World::routineCount(const Component* owner) const {
  return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [&](const RoutineEntry& r) {
    return r.handle && !r.life.expired() && (!owner || r.owner == owner);
  }));
}

void World::ResumeRoutines(WaitKind phase) {
  // Routines started by a resumed one land past n and wait for a later pass.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry& r = routines_[i];
    if (!r.handle) continue;
    // An owner that is gone or about to go gets no further resumes. Its counter is touched only
    // while the owner still exists.
    if (r.life.expired() || r.owner->IsPendingDestroy()) {
      if (!r.life.expired()) --r.owner->liveRoutines_;
      r.handle.destroy();
      r.handle = {};
      continue;
    }
    const WaitState& w = r.handle.promise().wait;
    bool ready = false;
    // With afterFrame 10, an end-of-frame wait is ready at the end of frame 10, but a next-frame
    // wait not before frame 11. Timed waits compare with game time, so they hold while the clock
    // is frozen.
    if (phase == WaitKind::EndOfFrame) ready = w.kind == WaitKind::EndOfFrame && frame_ >= w.afterFrame;
    else if (w.kind == WaitKind::Seconds) ready = time_ >= w.until;
    else if (w.kind == WaitKind::NextFrame) ready = frame_ > w.afterFrame;
    if (!ready) continue;
    // Copied out because the resumed routine may start another, which can move the vector's
    // storage and leave r dangling.
    Routine::Handle h = r.handle;
    Component* owner = r.owner;
    h.resume();
    // The vector may have grown while the routine ran; index again.
    if (h.promise().error) {
      try {
        std::rethrow_exception(h.promise().error);
      } catch (const std::exception& e) {
        Log::Error(owner->TypeName() + " on " + owner->gameObject().Path() + ": routine stopped: " + e.what());
      }
    }
    if (h.done() || h.promise().error) {
      h.destroy();
      routines_[i].handle = {};
      if (!routines_[i].life.expired()) --owner->liveRoutines_;
    }
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const RoutineEntry& r) { return !r.handle; }), routines_.end());
}

// ---------------------------------------------------------------- destruction

void World::DestroyComponentNow(Component* c) {
  structureVersion_ = ++g_structureStamp;
  // Routines end before the handlers run. OnDisable goes to a component that had OnEnable, and
  // OnDestroy to one that was awoken, so one from an inactive object goes silently.
  StopRoutines(c);
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    Guard(c, "OnDisable", [&] { c->OnDisable(); });
  }
  if (c->awoken_) Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
  physics_->Forget(c);
  UnlistComponent(c);
  // The slots are nulled, not erased, because a pass may be walking these lists. Each is checked
  // to hold this component before it is cleared.
  for (unsigned k = 0; k < 3; ++k)
    if (c->awoken_ && (c->moments_ & (1u << k)) && c->passIndex_[k] < passes_[k].size() && passes_[k][c->passIndex_[k]] == c)
      passes_[k][c->passIndex_[k]] = nullptr;
  if (c->awoken_ && c->unstartedIndex_ < unstarted_.size() && unstarted_[c->unstartedIndex_] == c) unstarted_[c->unstartedIndex_] = nullptr;
  componentsDirty_ = true;
  c->MarkDestroyed();
}

void World::DestroyNow(GameObject* go) {
  if (go->IsDestroyed()) return;
  structureVersion_ = ++g_structureStamp;
  // Children first collected so the whole subtree goes together.
  std::vector<GameObject*> order;
  std::vector<GameObject*> stack{go};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    order.push_back(g);
    for (Transform* k : g->transform().children()) stack.push_back(&k->gameObject());
  }
  for (GameObject* g : order) {
    // Children were not marked by Destroy, which flags just the object it was given.
    g->pendingDestroy_ = true;
    for (auto& c : g->components_) DestroyComponentNow(c.get());
  }
  // Only the top leaves its parent; the links inside the subtree go down with it.
  go->transform().DetachFromParent();
  roots_.erase(std::remove(roots_.begin(), roots_.end(), go), roots_.end());
  // Marked after all handlers of the subtree have run; the memory stays until
  // ReleaseDestroyedObjects.
  for (GameObject* g : order) g->MarkDestroyed();
  // Freed together by the sweep, so destroying many costs one pass.
  objectsDirty_ = true;
}

void World::ReleaseDestroyedObjects() {
  if (!objectsDirty_) return;
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](const std::unique_ptr<GameObject>& o) { return o->IsDestroyed(); }),
                 objects_.end());
  objectsDirty_ = false;
}

void World::Sweep() {
  if (destroyQueue_.empty()) {
    RefreshComponentList();
    return;
  }
  // Entries not yet due move to the front and due ones to the back, both in the order they were
  // asked for. One whose time equals the clock is due, which is how a delay of 0 goes in the next
  // sweep.
  auto it = std::stable_partition(destroyQueue_.begin(), destroyQueue_.end(), [&](const PendingDestroy& e) { return e.when > time_; });
  // Taken out of the queue before any handler runs, since an OnDestroy may call Destroy and grow
  // it. Such new requests wait for the next sweep.
  std::vector<PendingDestroy> due(it, destroyQueue_.end());
  destroyQueue_.erase(it, destroyQueue_.end());
  for (const PendingDestroy& e : due) {
    // Gone already (with its parent, or destroyed twice): the pointer may dangle.
    if (e.life.expired()) continue;
    if (auto* go = dynamic_cast<GameObject*>(e.obj)) {
      DestroyNow(go);
    } else if (auto* c = dynamic_cast<Component*>(e.obj)) {
      auto& comps = c->gameObject_->components_;
      auto ci = std::find_if(comps.begin(), comps.end(), [&](const auto& p) { return p.get() == c; });
      DestroyComponentNow(c);
      // Erasing the owning pointer frees the component, so it follows the handlers and the
      // unlisting.
      if (ci != comps.end()) comps.erase(ci);
    }
  }
  RefreshComponentList();
}

void World::RefreshComponentList() {
  ReleaseDestroyedObjects();
  if (!componentsDirty_) return;
  for (unsigned k = 0; k < 3; ++k) {
    auto& pass = passes_[k];
    pass.erase(std::remove(pass.begin(), pass.end(), nullptr), pass.end());
    // After the holes close, [A, null, C] is [A, C] and C moves from 2 to 1. Without the new
    // index, destroying C later would miss its slot and leave a dangling pointer in the pass.
    for (size_t i = 0; i < pass.size(); ++i) pass[i]->passIndex_[k] = i;
  }
  componentsDirty_ = false;
}

void World::UnloadScenes() {
  // Gathered first because DestroyNow erases from roots_ as it goes.
  std::vector<GameObject*> doomed;
  for (GameObject* r : roots_)
    if (r->sceneIndex_ != -1) doomed.push_back(r);
  for (GameObject* r : doomed) DestroyNow(r);
  // Objects still queued for a delayed destroy went with their scene.
  destroyQueue_.erase(std::remove_if(destroyQueue_.begin(), destroyQueue_.end(),
                                     [](const PendingDestroy& e) { return e.life.expired(); }),
                      destroyQueue_.end());
  RefreshComponentList();
}

}  // namespace engine
