#pragma once
// The world: every live scene object, the scene list, the clock and the frame
// loop. One World is current at a time (World::Current()); the app and the
// tests create it, game code reaches it through the free helpers below.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Reflect.h"
#include "engine/SceneLoader.h"

namespace engine {

class Physics;

class World {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;
  static constexpr int kMaxFixedStepsPerFrame = 8;

  explicit World(std::string assetDir = CROWDIG_ASSET_DIR);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Inline: the Time helpers ask for it several times per component per step.
  static World& Current() {
    if (!current_) NoCurrentWorld();
    return *current_;
  }
  static bool HasCurrent() { return current_ != nullptr; }

  // ---- scenes ----
  // Scene files relative to the asset directory, index 0 = boot scene.
  void SetSceneList(std::vector<std::string> files);
  // Reads assets/scenes/list.json.
  void LoadSceneList();
  const std::vector<std::string>& sceneList() const;
  // Loads at once (used at start-up and by tests): throws SceneLoadError and
  // leaves the world untouched when the file is invalid.
  void LoadSceneNow(int index);
  // Replaces the open scenes at the end of the current frame.
  void LoadScene(int index);
  int activeSceneIndex() const { return activeScene_; }
  // Checks a scene file without running it; returns the problems (empty =
  // ok). The file is read and checked once; later loads build from that.
  std::vector<std::string> ValidateScene(int index);
  // Template files ("templates/follower.json"), loaded once.
  TemplateRef LoadTemplate(const std::string& path);

  // ---- objects ----
  GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
  // Copies a template under `parent`, or at a placement.
  GameObject* Instantiate(const TemplateRef& templ, Transform* parent = nullptr);
  GameObject* Instantiate(const TemplateRef& templ, const Vector3& position, const Quaternion& rotation,
                          Transform* parent = nullptr);
  // Marks for destruction after `delay` seconds of game time; 0 means at the
  // end of the current pass. Destroy is deferred so that a pass over the
  // objects never sees its list change under it and a handler may destroy
  // its own object safely; the sweep runs after each pass.
  void Destroy(Object* obj, float delay = 0);
  void DontDestroyOnLoad(GameObject* go);

  // What the app lends the scenes of this world (the renderer that face masks
  // paint with), one per type; not owned, null when none is lent. The lender
  // takes it back (lends null) before the thing goes.
  template <class T>
  void Lend(T* thing) {
    for (auto& [key, p] : lent_)
      if (key == LendKey<T>()) {
        p = thing;
        return;
      }
    lent_.emplace_back(LendKey<T>(), thing);
  }
  template <class T>
  T* Lent() const {
    for (const auto& [key, p] : lent_)
      if (key == LendKey<T>()) return static_cast<T*>(p);
    return nullptr;
  }

  const std::vector<GameObject*>& roots() const { return roots_; }
  // Changes whenever an object or component is created or destroyed or an
  // object moves in the tree, so a caller may keep a lookup until it does.
  std::uint64_t structureVersion() const { return structureVersion_ + GameObject::hierarchyEpoch(); }
  GameObject* FindByPath(const std::string& path) const;
  GameObject* FindWithTag(const std::string& tag) const;
  template <class T>
  T* FindObjectOfType() const {
    // One candidate or none: the answer needs no walk of the tree.
    T* only = nullptr;
    if (CountOfType<T>(&only) <= 1) return only && only->enabled() ? only : nullptr;
    for (GameObject* r : roots_)
      if (T* t = r->GetComponentInChildren<T>(false)) {
        if (t->enabled()) return t;
        for (T* c : r->GetComponentsInChildren<T>(false))
          if (c->enabled()) return c;
      }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    FindObjectsOfType(out);
    return out;
  }
  // The same into `out`, whose storage a caller that asks every step keeps.
  // In tree order: roots, then each subtree depth-first. The answer is kept
  // until the structure changes or a destroy is asked, so asking every step
  // costs a copy.
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out) const {
    out.clear();
    KeptQuery& q = KeptQueryOf(QueryId<T>());
    if (q.version == structureVersion() && q.destroys == destroyRequests_) {
      for (void* p : q.found) out.push_back(static_cast<T*>(p));
      return;
    }
    T* only = nullptr;
    if (CountOfType<T>(&only) <= 1) {
      if (only) out.push_back(only);
    } else {
      for (GameObject* r : roots_) r->CollectInChildren<T>(out, false);
    }
    q.version = structureVersion();
    q.destroys = destroyRequests_;
    q.found.assign(out.begin(), out.end());
  }
  // Every component in the world that is a T, on an active object and not
  // being destroyed, in no particular but a repeatable order. Costs the
  // component types and the components of those that are a T.
  template <class T>
  void ComponentsOfType(std::vector<T*>& out) const {
    out.clear();
    ForEachFindable<T>([&](T* c) {
      out.push_back(c);
      return true;
    });
  }

  // ---- frame loop ----
  // Advances one frame of `dt` real seconds (see Tick in World.cpp for the order).
  void Tick(float dt);

  // Game time runs at `dt * timeScale`; 0 freezes the clock, physics, timed
  // routines and delayed destroys while Update keeps running (menus still
  // answer). Outlives scene loads, like the world itself.
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  float timeScale() const { return timeScale_; }
  double time() const { return time_; }
  // Real seconds ticked, paused or not.
  double unscaledTime() const { return unscaledTime_; }
  float deltaTime() const { return inFixedStep_ ? kFixedDeltaTime : deltaTime_; }
  float unscaledFrameTime() const { return unscaledDeltaTime_; }
  float smoothDeltaTime() const { return smoothDeltaTime_; }
  long long frameCount() const { return frame_; }
  bool inFixedStep() const { return inFixedStep_; }

  Physics& physics() { return *physics_; }
  const std::string& assetDir() const { return assetDir_; }

  // The game asks to end; the app's loop leaves after the current frame.
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // ---- used by GameObject/Component ----
  void StartRoutine(Component* owner, Routine routine);
  void StopRoutines(Component* owner);
  // Routines started and not yet ended: all of them, or those of `owner`.
  size_t routineCount(const Component* owner = nullptr) const;
  void ComponentAdded(Component* c);          // awake now when its object is active
  void ActivationChanged(GameObject* go);     // deliver OnEnable / OnDisable in the subtree
  void ComponentEnabledChanged(Component* c);
  void RootsChanged(GameObject* go);
  // Calls a component moment, logging instead of propagating an exception.
  template <class F>
  void Guard(Component* c, const char* moment, F&& f);
  // Guard's handler, out of line so that the guard itself stays small enough
  // to inline into the passes.
  [[gnu::cold]] static void LogStopped(const Component* c, const char* moment, const std::exception& e);

 private:
  [[noreturn, gnu::cold]] static void NoCurrentWorld();
  static inline World* current_ = nullptr;
  struct Pending;
  struct RoutineEntry {
    Component* owner;
    std::weak_ptr<void> life;
    Routine::Handle handle;
  };
  void AwakeObjects(const std::vector<GameObject*>& created);
  void AwakeTree(GameObject* go);
  void StartPending();
  void RunFixedStep();
  template <class F>
  void ForEachComponent(unsigned moment, F&& f);
  // What a tree walk without inactive objects would find.
  static bool Findable(const Component* c) { return !c->IsPendingDestroy() && c->gameObject().activeInHierarchy(); }
  // How many findable T there are, stopping at 2; `first` gets one of them.
  template <class T>
  int CountOfType(T** first) const {
    int n = 0;
    ForEachFindable<T>([&](T* c) {
      if (++n > 1) return false;
      *first = c;
      return true;
    });
    return n;
  }
  // Calls `f` with each findable T, from the per-type lists, until it returns false.
  template <class T, class F>
  void ForEachFindable(F&& f) const {
    for (const auto& list : byType_) {
      if (list.empty() || !detail::ComponentAs<T>(list.front())) continue;
      for (Component* c : list)
        if (Findable(c) && !f(detail::ComponentAs<T>(c))) return;
    }
  }
  // FindObjectsOfType's kept answers, one per queried type.
  struct KeptQuery {
    std::uint64_t version = 0, destroys = 0;
    std::vector<void*> found;  // the T* of the answer
  };
  static size_t NextQueryId();
  template <class T>
  static size_t QueryId() {
    static const size_t id = NextQueryId();
    return id;
  }
  KeptQuery& KeptQueryOf(size_t id) const {
    if (id >= keptQueries_.size()) keptQueries_.resize(id + 1);
    return keptQueries_[id];
  }
  void ListComponent(Component* c);
  void UnlistComponent(Component* c);
  void EnlistAwoken(Component* c);
  void ResumeRoutines(WaitKind phase);
  void Sweep();
  void DestroyNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void UnloadScenes();
  void RefreshComponentList();
  void ReleaseDestroyedObjects();
  // Adopts built objects and hangs their roots under `parent` (null: scene roots).
  void Place(BuiltObjects built, Transform* parent, int sceneIndex);
  // A template's copy built and placed, not yet awake.
  GameObject* PlaceCopy(const TemplateRef& templ, Transform* parent);
  // Objects made at run time belong to the active scene (the first before any load).
  int SceneForNewObjects() const { return activeScene_ < 0 ? 0 : activeScene_; }

  std::string assetDir_;
  std::unique_ptr<SceneLoader> loader_;
  int activeScene_ = -1;
  int pendingScene_ = -1;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  // Awoken components by the per-step moment their type overrides
  // (FixedUpdate, Update, LateUpdate), in the order they were awoken: a pass
  // visits only what runs in it. A destroyed one leaves a hole that the
  // sweep closes, so the order never changes.
  std::vector<Component*> passes_[3];
  // Components in the world by dynamic type slot, for type queries; a
  // destroyed one is swapped out.
  std::vector<std::vector<Component*>> byType_;
  mutable std::vector<KeptQuery> keptQueries_;
  std::uint64_t destroyRequests_ = 0;  // a destroy hides a component from queries before the sweep
  std::vector<Component*> unstarted_;   // awoken and not started, in the same order
  // What can make a waiting component startable, as the last Start pass saw it.
  struct StartScan {
    std::uint64_t hierarchy = 0, enabled = 0, awoken = 0;
    bool operator==(const StartScan&) const = default;
  };
  StartScan lastStartScan_;
  std::uint64_t enabledChanges_ = 0;
  std::uint64_t awokenCount_ = 0;
  bool componentsDirty_ = false;
  bool objectsDirty_ = false;
  std::uint64_t structureVersion_ = 0;  // destroyed objects wait in objects_ for the sweep to free them
  struct PendingDestroy {
    Object* obj;
    std::weak_ptr<void> life;  // expired once the object is gone, so `obj` is never read dangling
    double when;
  };
  std::vector<PendingDestroy> destroyQueue_;
  std::vector<RoutineEntry> routines_;
  // One address per lent type; works for types only declared here.
  template <class T>
  static const void* LendKey() {
    static const char key = 0;
    return &key;
  }
  std::vector<std::pair<const void*, void*>> lent_;

  double time_ = 0;
  double unscaledTime_ = 0;
  float timeScale_ = 1;
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  bool quitRequested_ = false;
  float smoothDeltaTime_ = 0;
  float fixedAccumulator_ = 0;
  long long frame_ = 0;
  bool inFixedStep_ = false;
  std::unique_ptr<Physics> physics_;
};

template <class F>
inline void World::Guard(Component* c, const char* moment, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    LogStopped(c, moment, e);
  }
}


// ---- free helpers for game code ----
inline World& world() { return World::Current(); }
inline void Destroy(Object* obj, float delay = 0) { World::Current().Destroy(obj, delay); }
template <class T>
T* FindObjectOfType() {
  return World::Current().FindObjectOfType<T>();
}

struct Time {
  static double time() { return World::Current().time(); }
  static float deltaTime() { return World::Current().deltaTime(); }
  static float fixedDeltaTime() { return World::kFixedDeltaTime; }
  static float smoothDeltaTime() { return World::Current().smoothDeltaTime(); }
  static long long frameCount() { return World::Current().frameCount(); }
};

}  // namespace engine
