#include "engine/SceneLoader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "engine/Component.h"
#include "engine/FieldCodecs.h"
#include "engine/GameObject.h"
#include "engine/JsonNesting.h"
#include "engine/Template.h"

namespace engine {

std::string JoinProblems(const std::vector<std::string>& problems) {
  std::string all;
  for (const auto& e : problems) all += (all.empty() ? "" : "\n") + e;
  return all;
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

// What a build did beyond the objects themselves: each component's type and
// the fields its entry set, in the order they were read.
struct BuildRecord {
  std::vector<std::pair<const Component*, const ComponentType*>> types;
  std::vector<std::pair<const Component*, const FieldInfo*>> fields;
};

// Builds object trees from JSON into objects that are not yet in the world.
// References are resolved after every object of the file exists, so they may
// point forward.
class SceneBuilder : public RefResolver {
 public:
  // `placing`: the template files whose copies this build is inside, outermost
  // first (a template's own builder starts with its file).
  // `depth`: how deep the first object built sits (a placed template's copy
  // sits where its entry is).
  SceneBuilder(SceneLoader& loader, std::string file, std::vector<std::string>& errors, std::vector<std::string> placing = {}, int depth = 1)
      : loader_(loader), file_(std::move(file)), errors_(errors), placing_(std::move(placing)), depth_(depth) {}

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

  // Notes every component and field set from here on, placed templates included.
  void Record(BuildRecord* record) { record_ = record; }

  // A new copy of a template's prototype, as a build from its JSON makes it.
  static BuiltObjects Copy(const TemplatePrototype& p);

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
      t = loader_.LoadTemplate(path);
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
    const ComponentType* t;  // its name is the entry's "type"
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
      SceneBuilder inner(loader_, templ->file(), errors_, std::move(placing), depth);
      inner.Record(record_);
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
          child->transform().MarkSubtree();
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
    pendingFields_.push_back({raw, &cj, path, t});
    if (record_) record_->types.emplace_back(raw, t);
  }

  void ApplyFields(const PendingFields& p) {
    const ComponentType* t = p.t;
    ReadContext ctx{this};
    for (auto it = p.j->begin(); it != p.j->end(); ++it) {
      if (it.key() == "type" || it.key() == "enabled") continue;
      const FieldInfo* f = nullptr;
      for (const auto& fi : *t->fields)
        if (fi.name == it.key()) f = &fi;
      if (!f) {
        std::string names;
        for (const auto& fi : *t->fields) names += (names.empty() ? "" : ", ") + fi.name;
        Error(p.path, p.t->name + ": unknown field \"" + Shorten(it.key()) + "\"" + (names.empty() ? "; this component has no fields" : "; its fields are " + names));
        continue;
      }
      try {
        f->read(p.c, *it, ctx);
        if (record_) record_->fields.emplace_back(p.c, f);
      } catch (const FieldError& e) {
        Error(p.path, p.t->name + "." + it.key() + ": " + e.what());
      }
    }
    for (const auto& fi : *t->fields) {
      if (!fi.required) continue;
      auto it = p.j->find(fi.name);
      const std::string fix = fi.hint.empty() ? "set it in the component entry" : fi.hint;
      if (it == p.j->end()) Error(p.path, p.t->name + "." + fi.name + ": missing, and the component needs it; " + fix);
      else if (it->is_null()) Error(p.path, p.t->name + "." + fi.name + ": is null, and the component needs it; " + fix);
    }
  }

  SceneLoader& loader_;
  std::string file_;
  std::vector<std::string>& errors_;
  std::map<std::string, GameObject*> ids_;
  std::vector<PendingFields> pendingFields_;
  std::vector<std::string> placing_;
  int depth_;
  std::vector<std::unique_ptr<GameObject>> owned_;
  BuildRecord* record_ = nullptr;
};

// ------------------------------------------------------------ template copies

// A template's checked copy and what copying it takes: per object its
// children and its components' types and set fields, and the order the build
// created objects and components in (instance ids keep that order, and orders
// elsewhere follow instance ids).
struct TemplatePrototype {
  struct Comp {
    const ComponentType* type;
    std::vector<const FieldInfo*> fields;  // as the entry set them, in reading order
  };
  struct Obj {
    std::vector<size_t> children;
    std::vector<Comp> comps;
  };
  struct Step {
    size_t object;
    int component;  // -1: the object itself
  };
  BuiltObjects built;     // never in a world
  std::vector<Obj> objs;  // parallel to built.objects
  std::vector<Step> creation;
  std::unordered_map<const GameObject*, size_t> objectIndex;
  std::unordered_map<const Component*, std::pair<size_t, size_t>> componentIndex;
  size_t root = 0;

  // Null when the build made a component the record does not cover.
  static std::unique_ptr<TemplatePrototype> From(BuiltObjects built, const BuildRecord& record) {
    auto p = std::make_unique<TemplatePrototype>();
    std::unordered_map<const Component*, const ComponentType*> types(record.types.begin(), record.types.end());
    const size_t n = built.objects.size();
    p->objs.resize(n);
    for (size_t i = 0; i < n; ++i) p->objectIndex.emplace(built.objects[i].get(), i);
    std::vector<std::pair<uint64_t, Step>> made;
    for (size_t i = 0; i < n; ++i) {
      const GameObject& go = *built.objects[i];
      made.push_back({go.instanceId(), {i, -1}});
      for (const Transform* child : go.transform().children()) p->objs[i].children.push_back(p->objectIndex.at(&child->gameObject()));
      for (size_t k = 0; k < go.components().size(); ++k) {
        const Component* c = go.components()[k].get();
        auto t = types.find(c);
        if (t == types.end()) return nullptr;
        p->objs[i].comps.push_back({t->second, {}});
        p->componentIndex.emplace(c, std::make_pair(i, k));
        made.push_back({c->instanceId(), {i, static_cast<int>(k)}});
      }
    }
    for (const auto& [c, f] : record.fields) {
      const auto& [i, k] = p->componentIndex.at(c);
      p->objs[i].comps[k].fields.push_back(f);
    }
    std::sort(made.begin(), made.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& m : made) p->creation.push_back(m.second);
    p->root = p->objectIndex.at(built.roots.front());
    p->built = std::move(built);
    return p;
  }
};

namespace {
// References into the prototype become references into the copy.
class CopyMapper : public RefMapper {
 public:
  CopyMapper(const TemplatePrototype& p, const std::vector<std::unique_ptr<GameObject>>& copy) : p_(p), copy_(copy) {}
  GameObject* MapObject(GameObject* go) const override {
    auto it = p_.objectIndex.find(go);
    return it == p_.objectIndex.end() ? go : copy_[it->second].get();
  }
  Component* MapComponent(Component* c) const override {
    auto it = p_.componentIndex.find(c);
    return it == p_.componentIndex.end() ? c : copy_[it->second.first]->components()[it->second.second].get();
  }

 private:
  const TemplatePrototype& p_;
  const std::vector<std::unique_ptr<GameObject>>& copy_;
};
}  // namespace

BuiltObjects SceneBuilder::Copy(const TemplatePrototype& p) {
  const size_t n = p.objs.size();
  std::vector<std::unique_ptr<GameObject>> out(n);
  for (const TemplatePrototype::Step& s : p.creation) {
    const GameObject& from = *p.built.objects[s.object];
    if (s.component < 0) {
      auto go = std::make_unique<GameObject>(from.name_);
      go->tag_ = from.tag_;
      go->activeSelf_ = from.activeSelf_;
      go->transform_.localPosition_ = from.transform_.localPosition_;
      go->transform_.localRotation_ = from.transform_.localRotation_;
      go->transform_.localScale_ = from.transform_.localScale_;
      go->components_.resize(from.components_.size());
      out[s.object] = std::move(go);
      continue;
    }
    const Component& fc = *from.components_[s.component];
    std::unique_ptr<Component> c = p.objs[s.object].comps[s.component].type->create();
    c->gameObject_ = out[s.object].get();
    c->executionOrder_ = fc.executionOrder_;
    c->moments_ = fc.moments_;
    c->enabled_ = fc.enabled_;
    out[s.object]->components_[s.component] = std::move(c);
  }
  for (size_t i = 0; i < n; ++i) {
    Transform& t = out[i]->transform_;
    t.children_.reserve(p.objs[i].children.size());
    for (size_t k : p.objs[i].children) {
      out[k]->transform_.parent_ = &t;
      out[k]->transform_.MarkSubtree();
      t.children_.push_back(&out[k]->transform_);
    }
  }
  GameObject::HierarchyChanged();
  // Fields once every object exists, so references may point anywhere in the copy.
  const CopyMapper map(p, out);
  for (size_t i = 0; i < n; ++i)
    for (size_t k = 0; k < p.objs[i].comps.size(); ++k)
      for (const FieldInfo* f : p.objs[i].comps[k].fields) f->copy(p.built.objects[i]->components_[k].get(), out[i]->components_[k].get(), map);
  BuiltObjects built{{}, {out[p.root].get()}};
  built.objects = std::move(out);
  return built;
}

// ---------------------------------------------------------------- the loader

// One entry of the scene list as the first check left it.
struct SceneLoader::SceneFile {
  std::vector<std::string> problems;
  Json root;  // the parsed file, kept for every later build
  // The copy the check built, untouched by it: the first load takes it
  // instead of building the same objects again.
  std::unique_ptr<BuiltObjects> checked;
};

SceneLoader::SceneLoader(std::string assetDir) : assetDir_(std::move(assetDir)) {}
SceneLoader::~SceneLoader() = default;

void SceneLoader::SetSceneList(std::vector<std::string> files) {
  sceneList_ = std::move(files);
  scenes_.clear();
  scenes_.resize(sceneList_.size());
}

void SceneLoader::LoadSceneList() {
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

namespace {
// The scene's objects through one builder, so ids resolve across root objects.
BuiltObjects BuildFile(SceneLoader& loader, const std::string& file, const Json& root, std::vector<std::string>& errors) {
  SceneBuilder b(loader, file, errors);
  std::vector<std::unique_ptr<GameObject>> roots;
  for (const Json& oj : root["objects"])
    if (std::unique_ptr<GameObject> r = b.BuildUnresolved(oj)) roots.push_back(std::move(r));
  b.ResolvePending();
  BuiltObjects built{b.TakeOwned(), {}};
  for (auto& r : roots) {
    built.roots.push_back(r.get());
    built.objects.push_back(std::move(r));
  }
  return built;
}

// A template's tree through one builder; the root, when it built, is the
// only root and comes last among the objects.
BuiltObjects BuildTemplateTree(SceneLoader& loader, const Template& t, std::vector<std::string>& errors,
                               BuildRecord* record = nullptr) {
  SceneBuilder b(loader, t.file(), errors, {t.file()});
  b.Record(record);
  std::unique_ptr<GameObject> root = b.Build(t.root(), "");
  BuiltObjects built{b.TakeOwned(), {}};
  if (root) {
    built.roots.push_back(root.get());
    built.objects.push_back(std::move(root));
  }
  return built;
}

void CollectProblems(const BuiltObjects& built, const std::string& file, std::vector<std::string>& errors) {
  std::vector<std::string> problems;
  for (const auto& o : built.objects)
    for (const auto& c : o->components()) c->CollectSceneProblems(problems);
  for (const auto& p : problems) errors.push_back(file + ": " + p);
}
}  // namespace

std::vector<std::string> SceneLoader::Validate(int index) {
  if (index < 0 || index >= static_cast<int>(sceneList_.size()))
    return {"scene index " + std::to_string(index) + " is not in the scene list (it has " + std::to_string(sceneList_.size()) +
            " scenes); add the scene to scenes/list.json"};
  if (scenes_[index]) return scenes_[index]->problems;
  auto scene = std::make_unique<SceneFile>();
  const std::string& file = sceneList_[index];
  try {
    scene->root = ReadJsonFile(assetDir_ + "/" + file, file);
    if (!scene->root.is_object() || !scene->root.contains("objects") || !scene->root["objects"].is_array())
      scene->problems.push_back(file + ": a scene file holds {\"objects\": [ ... ]}");
  } catch (const SceneLoadError& e) {
    scene->problems.push_back(e.what());
  }
  if (scene->problems.empty()) {
    // A throw-away build: fields, references and templates, then the components' own checks.
    auto copy = std::make_unique<BuiltObjects>(BuildFile(*this, file, scene->root, scene->problems));
    if (scene->problems.empty()) CollectProblems(*copy, file, scene->problems);
    if (scene->problems.empty()) scene->checked = std::move(copy);
  }
  if (!scene->problems.empty()) scene->root = Json();  // never built from
  scenes_[index] = std::move(scene);
  return scenes_[index]->problems;
}

BuiltObjects SceneLoader::BuildScene(int index) {
  if (const auto problems = Validate(index); !problems.empty()) throw SceneLoadError(JoinProblems(problems));
  if (std::unique_ptr<BuiltObjects> first = std::move(scenes_[index]->checked)) return std::move(*first);
  std::vector<std::string> errors;
  BuiltObjects built = BuildFile(*this, sceneList_[index], scenes_[index]->root, errors);
  if (!errors.empty()) throw SceneLoadError(JoinProblems(errors));
  return built;
}

TemplateRef SceneLoader::LoadTemplate(const std::string& path) {
  for (const auto& [p, t] : templates_)
    if (p == path) return t;
  if (path.find("..") != std::string::npos || (!path.empty() && path[0] == '/'))
    throw SceneLoadError(Shorten(path) + ": template paths are relative to assets/ and may not leave it");
  Json j = ReadJsonFile(assetDir_ + "/" + path, Shorten(path));
  if (!j.is_object() || !j.contains("template") || !j["template"].is_object())
    throw SceneLoadError(path + ": a template file holds {\"template\": {object}}");
  auto t = std::make_shared<const Template>(path, j["template"]);
  // Listed before the check so a template placed inside itself finds itself
  // and is reported as a loop rather than loaded again.
  templates_.emplace_back(path, t);
  // Validate once by building a throw-away copy, with the same component
  // checks a scene gets: a copy made at run time is never checked again.
  std::vector<std::string> errors;
  {
    BuildRecord record;
    BuiltObjects copy = BuildTemplateTree(*this, *t, errors, &record);
    if (!copy.roots.empty() && errors.empty()) CollectProblems(copy, path, errors);
    // The checked copy is what every later copy is made from.
    if (errors.empty() && !copy.roots.empty())
      if (std::unique_ptr<TemplatePrototype> p = TemplatePrototype::From(std::move(copy), record)) prototypes_.emplace_back(t.get(), std::move(p));
  }
  if (!errors.empty()) {
    templates_.erase(std::find_if(templates_.begin(), templates_.end(), [&](const auto& e) { return e.first == path; }));
    throw SceneLoadError(JoinProblems(errors));
  }
  return t;
}

BuiltObjects SceneLoader::BuildTemplate(const TemplateRef& templ) {
  if (!templ) throw std::invalid_argument("Instantiate got an empty template; set the template field in the scene");
  for (const auto& [t, p] : prototypes_)
    if (t == templ.get()) return SceneBuilder::Copy(*p);
  std::vector<std::string> errors;
  BuiltObjects built = BuildTemplateTree(*this, *templ, errors);
  if (!errors.empty() || built.roots.empty()) throw SceneLoadError(JoinProblems(errors));
  return built;
}

}  // namespace engine
