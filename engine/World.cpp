#include "engine/World.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "engine/JsonNesting.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "engine/Template.h"

namespace engine {

namespace {
World* g_current = nullptr;
// Shared by every world, so a world made where an old one was never repeats its versions.
std::uint64_t g_structureStamp = 0;
}

namespace detail {
double RoutineClock() { return World::Current().time(); }
long long RoutineFrame() { return World::Current().frameCount(); }
}  // namespace detail

World::World(std::string assetDir) : assetDir_(std::move(assetDir)), physics_(std::make_unique<Physics>(*this)) {
  g_current = this;
}

World::~World() {
  // Tear down like a scene unload so every OnDisable/OnDestroy runs.
  for (auto& o : objects_) o->sceneIndex_ = 0;
  UnloadScenes();
  if (g_current == this) g_current = nullptr;
}

World& World::Current() {
  if (!g_current) throw std::logic_error("no World exists; create an engine::World before touching scene objects");
  return *g_current;
}
bool World::HasCurrent() { return g_current != nullptr; }

// ---------------------------------------------------------------- scene files

void World::SetSceneList(std::vector<std::string> files) {
  sceneList_ = std::move(files);
  validScenes_.clear();
}

namespace {
// The nesting of the JSON text, checked before parsing so no deep value is
// ever built, printed or walked.
void CheckJsonDepth(const std::string& text, const std::string& shown) {
  const JsonNesting n = MeasureJsonNesting(text, kMaxJsonDepth);
  if (n.line == 0) return;
  throw SceneLoadError(shown + ": line " + std::to_string(n.line) + ": values nest deeper than " +
                       std::to_string(kMaxJsonDepth) + " levels; flatten the file");
}
}  // namespace

Json ReadJsonFile(const std::string& path, const std::string& shown) {
  std::error_code ec;
  // A directory opens as a stream but fails on the first read.
  if (std::filesystem::is_directory(path, ec)) throw SceneLoadError(shown + ": is a directory, not a file; check the path");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SceneLoadError(shown + ": cannot open the file; check the path and that it is in assets/");
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) throw SceneLoadError(shown + ": cannot read the file; check the path");
  const std::string text = buf.str();
  CheckJsonDepth(text, shown);
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    // Syntax errors and numbers beyond double range alike.
    throw SceneLoadError(shown + ": not valid JSON (" + Shorten(std::string(e.what()), 300) + "); fix the syntax at that position");
  }
}

bool StaysInsideAssets(const std::string& relative) {
  if (relative.empty() || relative[0] == '/') return false;
  std::istringstream parts(relative);
  for (std::string part; std::getline(parts, part, '/');)
    if (part == "..") return false;
  return true;
}

void World::LoadSceneList() {
  const Json j = ReadJsonFile(assetDir_ + "/scenes/list.json", "scenes/list.json");
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
    throw SceneLoadError("scenes/list.json: expected {\"scenes\": [\"scenes/boot.json\", ...]}");
  // The run needs a boot scene; validation agrees.
  if (j["scenes"].empty()) throw SceneLoadError("scenes/list.json: \"scenes\" is empty; list at least the boot scene");
  std::vector<std::string> list;
  for (const auto& s : j["scenes"]) {
    if (!s.is_string()) throw SceneLoadError("scenes/list.json: every entry of \"scenes\" must be a file name string");
    if (!StaysInsideAssets(s.get<std::string>()))
      throw SceneLoadError("scenes/list.json: " + Shorten(s) + " leaves the asset folder; give a path relative to assets/ without \"..\"");
    list.push_back(s.get<std::string>());
  }
  SetSceneList(std::move(list));
}

// Builds object trees from JSON into objects that are not yet in the world.
// References are resolved after every object of the file exists, so they may
// point forward.
class SceneBuilder : public RefResolver {
 public:
  // `placing`: the template files whose copies this build is inside, outermost
  // first (a template's own builder starts with its file).
  // `depth`: how deep the first object built sits (a placed template's copy
  // sits where its entry is).
  SceneBuilder(World& w, std::string file, std::vector<std::string>& errors, std::vector<std::string> placing = {}, int depth = 1)
      : w_(w), file_(std::move(file)), errors_(errors), placing_(std::move(placing)), depth_(depth) {}

  std::unique_ptr<GameObject> Build(const Json& j, const std::string& parentPath) {
    std::unique_ptr<GameObject> go = BuildTree(j, parentPath, depth_);
    ResolvePending();
    return go;
  }
  // Field values are read once every object of the file exists.
  void ResolvePending() {
    for (auto& p : pendingFields_) ApplyFields(p);
    pendingFields_.clear();
  }

  std::unique_ptr<GameObject> BuildUnresolved(const Json& j) { return BuildTree(j, "", depth_); }

  // Every object built so far other than the returned roots: children, and
  // the whole trees of placed templates. The caller keeps them with their roots.
  std::vector<std::unique_ptr<GameObject>> TakeOwned() { return std::exchange(owned_, {}); }

  GameObject* ResolveObject(const std::string& id) override {
    auto it = ids_.find(id);
    return it == ids_.end() ? nullptr : it->second;
  }
  TemplateRef ResolveTemplate(const std::string& path) override {
    TemplateRef t;
    try {
      t = w_.LoadTemplate(path);
    } catch (const SceneLoadError& e) {
      throw FieldError(std::string("template could not be loaded: ") + e.what());
    }
    return t;
  }

 private:
  struct PendingFields {
    Component* c;
    const Json* j;
    std::string path;
    std::string type;
  };

  void Error(const std::string& path, const std::string& what) { errors_.push_back(file_ + ": object " + path + ": " + what); }

  template <class T>
  bool ReadOpt(const Json& j, const char* key, T& out, const std::string& path) {
    auto it = j.find(key);
    if (it == j.end()) return false;
    ReadContext none;
    try {
      Codec<T>::Read(*it, out, none);
      return true;
    } catch (const FieldError& e) {
      Error(path, std::string("\"") + key + "\": " + e.what());
      return false;
    }
  }

  std::unique_ptr<GameObject> BuildTree(const Json& j, const std::string& parentPath, int depth) {
    if (!j.is_object()) {
      errors_.push_back(file_ + ": under " + (parentPath.empty() ? "the root" : parentPath) + ": every object must be a JSON object");
      return nullptr;
    }
    std::unique_ptr<GameObject> go;
    auto n = j.find("name");
    std::string name = n != j.end() && n->is_string() ? n->get<std::string>() : std::string("GameObject");
    if (n != j.end() && !n->is_string()) Error(parentPath.empty() ? name : parentPath + "/" + name, "\"name\" must be a string");
    const std::string path = parentPath.empty() ? Shorten(name) : parentPath + "/" + Shorten(name);
    // Each level is a recursion here and in every walk of the tree later.
    if (depth > kMaxObjectDepth) {
      Error(path, "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels (children and placed templates together); flatten the tree");
      return nullptr;
    }
    if (auto t = j.find("template"); t != j.end()) {
      // An instance of a template file, with this entry's placement on top.
      TemplateRef templ;
      try {
        ReadContext ctx{this};
        Codec<TemplateRef>::Read(*t, templ, ctx);
      } catch (const FieldError& e) {
        Error(path, std::string("\"template\": ") + e.what());
        return nullptr;
      }
      // A template inside itself would be copied without end.
      if (std::find(placing_.begin(), placing_.end(), templ->file()) != placing_.end()) {
        std::string chain;
        for (const auto& f : placing_) chain += f + " > ";
        Error(path, "\"template\": " + templ->file() + " is placed inside itself (" + chain + templ->file() + "); remove the loop");
        return nullptr;
      }
      std::vector<std::string> placing = placing_;
      placing.push_back(templ->file());
      SceneBuilder inner(w_, templ->file(), errors_, std::move(placing), depth);
      go = inner.Build(templ->root(), parentPath);
      // The copy's children were built by the inner builder, which ends here.
      for (auto& o : inner.TakeOwned()) owned_.push_back(std::move(o));
      if (!go) return nullptr;
      if (j.contains("name")) go->SetName(name);
    } else {
      go = std::make_unique<GameObject>(name);
      for (auto it = j.begin(); it != j.end(); ++it) {
        static const char* known[] = {"id", "name", "tag", "active", "position", "rotation", "scale", "components", "children"};
        if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }) == std::end(known))
          Error(path, "unknown member \"" + Shorten(it.key()) + "\"; object members are id, name, tag, active, position, rotation, scale, components, children, template");
      }
    }
    if (auto id = j.find("id"); id != j.end()) {
      if (!id->is_string()) Error(path, "\"id\" must be a string");
      else if (!ids_.emplace(id->get<std::string>(), go.get()).second) Error(path, "duplicate id \"" + Shorten(id->get<std::string>()) + "\"; ids must be unique within a file");
    }
    std::string tag;
    if (ReadOpt(j, "tag", tag, path)) go->SetTag(tag);
    bool active = true;
    if (ReadOpt(j, "active", active, path)) {
      go->activeSelf_ = active;
      GameObject::HierarchyChanged();
    }
    Vector3 v;
    if (ReadOpt(j, "position", v, path)) go->transform().SetLocalPosition(v);
    if (ReadOpt(j, "rotation", v, path)) go->transform().SetLocalEulerAngles(v);
    if (ReadOpt(j, "scale", v, path)) go->transform().SetLocalScale(v);

    if (auto comps = j.find("components"); comps != j.end()) {
      if (!comps->is_array()) Error(path, "\"components\" must be a list");
      else
        for (const Json& cj : *comps) AddComponentFrom(*go, cj, path);
    }
    if (auto kids = j.find("children"); kids != j.end()) {
      if (!kids->is_array()) Error(path, "\"children\" must be a list");
      else
        for (const Json& kj : *kids) {
          std::unique_ptr<GameObject> child = BuildTree(kj, path, depth + 1);
          if (!child) continue;
          child->transform().parent_ = &go->transform();
          GameObject::HierarchyChanged();
          go->transform().children_.push_back(&child->transform());
          owned_.push_back(std::move(child));
        }
    }
    return go;
  }

  void AddComponentFrom(GameObject& go, const Json& cj, const std::string& path) {
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
      Error(path, "each component needs a \"type\" string, e.g. {\"type\": \"LevelConfig\", \"targetScore\": 10}");
      return;
    }
    const std::string type = cj["type"].get<std::string>();
    const ComponentType* t = ComponentRegistry::Find(type);
    if (!t) {
      Error(path, "unknown component \"" + Shorten(type) + "\"; check the spelling against the registered component names");
      return;
    }
    std::unique_ptr<Component> c = t->create();
    Component* raw = c.get();
    raw->gameObject_ = &go;
    raw->executionOrder_ = t->executionOrder;
    raw->moments_ = t->moments;
    if (auto en = cj.find("enabled"); en != cj.end()) {
      if (en->is_boolean()) raw->enabled_ = en->get<bool>();
      else Error(path, type + ".enabled: expected true or false");
    }
    go.components_.push_back(std::move(c));
    pendingFields_.push_back({raw, &cj, path, type});
  }

  void ApplyFields(const PendingFields& p) {
    const ComponentType* t = ComponentRegistry::Find(p.type);
    ReadContext ctx{this};
    for (auto it = p.j->begin(); it != p.j->end(); ++it) {
      if (it.key() == "type" || it.key() == "enabled") continue;
      const FieldInfo* f = nullptr;
      for (const auto& fi : *t->fields)
        if (fi.name == it.key()) f = &fi;
      if (!f) {
        std::string names;
        for (const auto& fi : *t->fields) names += (names.empty() ? "" : ", ") + fi.name;
        Error(p.path, p.type + ": unknown field \"" + Shorten(it.key()) + "\"" + (names.empty() ? "; this component has no fields" : "; its fields are " + names));
        continue;
      }
      try {
        f->read(p.c, *it, ctx);
      } catch (const FieldError& e) {
        Error(p.path, p.type + "." + it.key() + ": " + e.what());
      }
    }
  }

  World& w_;
  std::string file_;
  std::vector<std::string>& errors_;
  std::map<std::string, GameObject*> ids_;
  std::vector<PendingFields> pendingFields_;
  std::vector<std::string> placing_;
  int depth_;
  std::vector<std::unique_ptr<GameObject>> owned_;
};

TemplateRef World::LoadTemplate(const std::string& path) {
  for (const auto& [p, t] : templates_)
    if (p == path) return t;
  if (path.find("..") != std::string::npos || (!path.empty() && path[0] == '/'))
    throw SceneLoadError(Shorten(path) + ": template paths are relative to assets/ and may not leave it");
  Json j = ReadJsonFile(assetDir_ + "/" + path, Shorten(path));
  if (!j.is_object() || !j.contains("template") || !j["template"].is_object())
    throw SceneLoadError(path + ": a template file holds {\"template\": {object}}");
  auto t = std::make_shared<const Template>(path, j["template"]);
  templates_.emplace_back(path, t);
  // Validate once by building a throw-away copy, with the same component
  // checks a scene gets: a copy made at run time is never checked again.
  std::vector<std::string> errors;
  {
    SceneBuilder b(*this, path, errors, {path});
    std::unique_ptr<GameObject> root = b.Build(t->root(), "");
    std::vector<std::unique_ptr<GameObject>> copy = b.TakeOwned();
    if (root && errors.empty()) {
      copy.push_back(std::move(root));
      std::vector<std::string> problems;
      for (auto& o : copy)
        for (auto& c : o->components_) c->CollectSceneProblems(problems);
      for (const auto& p : problems) errors.push_back(path + ": " + p);
    }
  }
  if (!errors.empty()) {
    templates_.pop_back();
    std::string all;
    for (const auto& e : errors) all += (all.empty() ? "" : "\n") + e;
    throw SceneLoadError(all);
  }
  return t;
}

std::vector<GameObject*> World::BuildScene(int index, std::vector<std::string>& errors) {
  if (index < 0 || index >= static_cast<int>(sceneList_.size())) {
    errors.push_back("scene index " + std::to_string(index) + " is not in the scene list (it has " +
                     std::to_string(sceneList_.size()) + " scenes); add the scene to scenes/list.json");
    return {};
  }
  const std::string& file = sceneList_[index];
  Json j;
  try {
    j = ReadJsonFile(assetDir_ + "/" + file, file);
  } catch (const SceneLoadError& e) {
    errors.push_back(e.what());
    return {};
  }
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
    errors.push_back(file + ": a scene file holds {\"objects\": [ ... ]}");
    return {};
  }
  std::vector<std::unique_ptr<GameObject>> built;
  std::vector<GameObject*> roots;
  // One builder for the whole file so ids resolve across root objects.
  SceneBuilder b(*this, file, errors);
  std::vector<std::unique_ptr<GameObject>> rootsOwned;
  for (const Json& oj : j["objects"]) {
    std::unique_ptr<GameObject> r = b.BuildUnresolved(oj);
    if (r) rootsOwned.push_back(std::move(r));
  }
  b.ResolvePending();
  built = b.TakeOwned();
  if (!errors.empty()) return {};
  for (auto& r : rootsOwned) {
    roots.push_back(r.get());
    built.push_back(std::move(r));
  }
  for (auto& o : built) {
    o->world_ = this;
    o->sceneIndex_ = index;
    objects_.push_back(std::move(o));
  }
  return roots;
}

std::vector<std::string> World::ValidateScene(int index) {
  std::vector<std::string> errors;
  // Build into a scratch world so nothing here is touched.
  World* previous = g_current;
  {
    World scratch(assetDir_);
    scratch.SetSceneList(sceneList_);
    scratch.BuildScene(index, errors);
    if (errors.empty()) {
      std::vector<std::string> problems;
      for (auto& o : scratch.objects_)
        for (auto& c : o->components_) c->CollectSceneProblems(problems);
      for (const auto& p : problems) errors.push_back(sceneList_[index] + ": " + p);
    }
    for (auto& o : scratch.objects_) o->world_ = nullptr;
    scratch.objects_.clear();
  }
  g_current = previous;
  return errors;
}

void World::LoadSceneNow(int index) {
  // A file is checked in a scratch world once; reloads trust that check.
  std::vector<std::string> problems;
  if (std::find(validScenes_.begin(), validScenes_.end(), index) == validScenes_.end()) problems = ValidateScene(index);
  if (problems.empty() && std::find(validScenes_.begin(), validScenes_.end(), index) == validScenes_.end()) validScenes_.push_back(index);
  if (!problems.empty()) {
    std::string all;
    for (const auto& e : problems) all += (all.empty() ? "" : "\n") + e;
    throw SceneLoadError(all);
  }
  UnloadScenes();
  std::vector<std::string> errors;
  std::vector<GameObject*> created = BuildScene(index, errors);
  activeScene_ = index;
  structureVersion_ = ++g_structureStamp;
  for (GameObject* r : created) roots_.push_back(r);
  AwakeObjects(created);
}

void World::LoadScene(int index) { pendingScene_ = index; }

// ---------------------------------------------------------------- objects

GameObject* World::Place(std::vector<std::unique_ptr<GameObject>> built, GameObject* root, Transform* parent) {
  structureVersion_ = ++g_structureStamp;
  for (auto& o : built) {
    o->world_ = this;
    o->sceneIndex_ = activeScene_ < 0 ? 0 : activeScene_;
    objects_.push_back(std::move(o));
  }
  if (parent) {
    root->transform().parent_ = parent;
    GameObject::HierarchyChanged();
    parent->children_.push_back(&root->transform());
  } else {
    roots_.push_back(root);
  }
  return root;
}

GameObject* World::CreateObject(const std::string& name, Transform* parent) {
  std::vector<std::unique_ptr<GameObject>> built;
  built.push_back(std::make_unique<GameObject>(name));
  GameObject* raw = built.back().get();
  return Place(std::move(built), raw, parent);
}

GameObject* World::Instantiate(const TemplateRef& templ, Transform* parent) {
  if (!templ) throw std::invalid_argument("Instantiate got an empty template; set the template field in the scene");
  std::vector<std::string> errors;
  SceneBuilder b(*this, templ->file(), errors, {templ->file()});
  std::unique_ptr<GameObject> root = b.Build(templ->root(), "");
  if (!errors.empty() || !root) {
    std::string all;
    for (const auto& e : errors) all += (all.empty() ? "" : "\n") + e;
    throw SceneLoadError(all);
  }
  std::vector<std::unique_ptr<GameObject>> built = b.TakeOwned();
  GameObject* raw = root.get();
  built.push_back(std::move(root));
  // The template's own placement is local to the new parent.
  Place(std::move(built), raw, parent);
  AwakeObjects({raw});
  return raw;
}

GameObject* World::Instantiate(const TemplateRef& templ, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  GameObject* go = Instantiate(templ, parent);
  go->transform().SetPosition(position);
  go->transform().SetRotation(rotation);
  return go;
}

void World::Destroy(Object* obj, float delay) {
  if (!obj || obj->IsDestroyed()) return;
  destroyQueue_.push_back({obj, obj->LifeToken(), time_ + std::max(0.0f, delay)});
  if (delay <= 0) obj->pendingDestroy_ = true;
}

void World::DontDestroyOnLoad(GameObject* go) {
  GameObject* root = go;
  while (root->transform().parent()) root = &root->transform().parent()->gameObject();
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->sceneIndex_ = -1;
    for (Transform* c : g->transform().children()) stack.push_back(&c->gameObject());
  }
}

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

void World::RootsChanged(GameObject* go) {
  const bool isRoot = go->transform().parent() == nullptr;
  auto it = std::find(roots_.begin(), roots_.end(), go);
  if (isRoot && it == roots_.end()) roots_.push_back(go);
  if (!isRoot && it != roots_.end()) roots_.erase(it);
}

// ---------------------------------------------------------------- lifecycle

void World::AwakeObjects(const std::vector<GameObject*>& created) {
  std::vector<Component*> toWake;
  std::vector<GameObject*> stack(created.rbegin(), created.rend());
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (!g->activeInHierarchy()) continue;
    g->everActive_ = true;
    for (auto& c : g->components_) toWake.push_back(c.get());
    const auto& kids = g->transform().children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  std::stable_sort(toWake.begin(), toWake.end(), [](Component* a, Component* b) { return a->executionOrder_ < b->executionOrder_; });
  for (Component* c : toWake) {
    if (c->awoken_) continue;
    c->awoken_ = true;
    c->worldIndex_ = components_.size();
    components_.push_back(c);
    c->unstartedIndex_ = unstarted_.size();
    unstarted_.push_back(c);
    ++awokenCount_;
    Guard(c, "Awake", [&] { c->Awake(); });
  }
  for (Component* c : toWake) {
    if (c->enabled_ && !c->enabledCalled_ && c->isActiveAndEnabled()) {
      c->enabledCalled_ = true;
      Guard(c, "OnEnable", [&] { c->OnEnable(); });
    }
  }
}

void World::ComponentAdded(Component* c) {
  structureVersion_ = ++g_structureStamp;
  if (!c->gameObject().activeInHierarchy() || c->awoken_) return;
  c->awoken_ = true;
  c->worldIndex_ = components_.size();
  components_.push_back(c);
  c->unstartedIndex_ = unstarted_.size();
  unstarted_.push_back(c);
  ++awokenCount_;
  Guard(c, "Awake", [&] { c->Awake(); });
  if (c->enabled_ && !c->enabledCalled_ && c->isActiveAndEnabled()) {
    c->enabledCalled_ = true;
    Guard(c, "OnEnable", [&] { c->OnEnable(); });
  }
}

void World::ActivationChanged(GameObject* go) {
  if (go->activeInHierarchy()) {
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
  ++enabledChanges_;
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
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (!c || !(c->moments_ & moment) || !c->started_ || c->IsPendingDestroy() || !c->isActiveAndEnabled()) continue;
    f(c);
  }
}

void World::StartPending() {
  // Nothing shown, enabled or awoken since the last pass: nothing new can start.
  const StartScan scan{GameObject::hierarchyEpoch(), enabledChanges_, awokenCount_};
  if (scan == lastStartScan_) return;
  lastStartScan_ = scan;
  // Only the components not started yet, in the order they were awoken.
  const size_t n = unstarted_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = unstarted_[i];
    if (!c || c->started_ || c->IsPendingDestroy() || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    Guard(c, "Start", [&] { c->Start(); });
  }
  size_t kept = 0;
  for (Component* c : unstarted_) {
    if (!c || c->started_) continue;
    c->unstartedIndex_ = kept;
    unstarted_[kept++] = c;
  }
  unstarted_.resize(kept);
}

void World::RunFixedStep() {
  inFixedStep_ = true;
  ForEachComponent(kMomentFixedUpdate, [&](Component* c) { Guard(c, "FixedUpdate", [&] { c->FixedUpdate(); }); });
  Sweep();
  physics_->Step(kFixedDeltaTime);
  Sweep();
  inFixedStep_ = false;
}

void World::Tick(float dt) {
  // The order of one frame, and why:
  ++frame_;
  unscaledTime_ += dt;
  unscaledDeltaTime_ = dt;
  dt *= timeScale_;
  time_ += dt;  // 1. advance the clock: waits and timers below see this frame's time
  deltaTime_ = dt;
  smoothDeltaTime_ = frame_ == 1 ? dt : smoothDeltaTime_ + (dt - smoothDeltaTime_) * 0.2f;
  StartPending();  // 2. first frames: everything created before this frame is started before it updates
  Sweep();
  fixedAccumulator_ += dt;  // 3. physics steps at a fixed 0.02 s: movement and contacts do not depend on the frame rate
  int steps = 0;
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
    pendingScene_ = -1;
    LoadSceneNow(next);
  }
  Prefs::RetryPending();  // 9. saves the store refused earlier land once it takes writes again
}

// ---------------------------------------------------------------- routines

void World::StartRoutine(Component* owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return;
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
}

void World::StopRoutines(Component* owner) {
  for (auto& r : routines_)
    if (r.owner == owner && r.handle) {
      r.handle.destroy();
      r.handle = {};
    }
}

size_t World::routineCount(const Component* owner) const {
  return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [&](const RoutineEntry& r) {
    return r.handle && !r.life.expired() && (!owner || r.owner == owner);
  }));
}

void World::ResumeRoutines(WaitKind phase) {
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry& r = routines_[i];
    if (!r.handle) continue;
    if (r.life.expired() || r.owner->IsPendingDestroy()) {
      r.handle.destroy();
      r.handle = {};
      continue;
    }
    const WaitState& w = r.handle.promise().wait;
    bool ready = false;
    if (phase == WaitKind::EndOfFrame) ready = w.kind == WaitKind::EndOfFrame && frame_ >= w.afterFrame;
    else if (w.kind == WaitKind::Seconds) ready = time_ >= w.until;
    else if (w.kind == WaitKind::NextFrame) ready = frame_ > w.afterFrame;
    if (!ready) continue;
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
    }
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const RoutineEntry& r) { return !r.handle; }), routines_.end());
}

// ---------------------------------------------------------------- destruction

void World::DestroyComponentNow(Component* c) {
  structureVersion_ = ++g_structureStamp;
  StopRoutines(c);
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    Guard(c, "OnDisable", [&] { c->OnDisable(); });
  }
  if (c->awoken_) Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
  physics_->Forget(c);
  if (c->awoken_ && c->worldIndex_ < components_.size() && components_[c->worldIndex_] == c) components_[c->worldIndex_] = nullptr;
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
    g->pendingDestroy_ = true;
    for (auto& c : g->components_) DestroyComponentNow(c.get());
  }
  go->transform().DetachFromParent();
  roots_.erase(std::remove(roots_.begin(), roots_.end(), go), roots_.end());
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
  auto it = std::stable_partition(destroyQueue_.begin(), destroyQueue_.end(), [&](const PendingDestroy& e) { return e.when > time_; });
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
      if (ci != comps.end()) comps.erase(ci);
    }
  }
  RefreshComponentList();
}

void World::RefreshComponentList() {
  ReleaseDestroyedObjects();
  if (!componentsDirty_) return;
  components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->worldIndex_ = i;
  componentsDirty_ = false;
}

void World::UnloadScenes() {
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
