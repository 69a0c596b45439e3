#pragma once
// Scene files and templates: reading, checking and building object trees.
// The loader never touches a world: it hands back what it built and the world
// adopts it. Each file is read, parsed and checked once; a reload builds from
// the kept parse.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Reflect.h"

namespace engine {

class GameObject;
struct TemplatePrototype;

// A scene file failed validation: every problem, one per line, each naming
// the file, the object path and the field.
class SceneLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How deep a file may nest: JSON values (arrays and objects inside each
// other) and scene objects (children of children, templates included). The
// parser's printer and the scene builder recurse, and no real file comes near.
constexpr int kMaxJsonDepth = 256;
constexpr int kMaxObjectDepth = 64;

// Reads and parses a JSON file. Throws SceneLoadError starting with `shown`
// for what the loaders cannot take: a missing file or a directory, bad
// syntax, a number beyond double range, nesting deeper than kMaxJsonDepth.
Json ReadJsonFile(const std::string& path, const std::string& shown);

// A path from a file that must stay inside the asset folder: relative, with
// no ".." component.
bool StaysInsideAssets(const std::string& relative);

// What a build made, in no world yet: every object (children and placed
// templates first, roots last) and the roots among them.
struct BuiltObjects {
  std::vector<std::unique_ptr<GameObject>> objects;
  std::vector<GameObject*> roots;
};

class SceneLoader {
 public:
  explicit SceneLoader(std::string assetDir);
  ~SceneLoader();
  SceneLoader(const SceneLoader&) = delete;
  SceneLoader& operator=(const SceneLoader&) = delete;

  // Scene files relative to the asset directory, index 0 = boot scene.
  void SetSceneList(std::vector<std::string> files);
  // Reads assets/scenes/list.json.
  void LoadSceneList();
  const std::vector<std::string>& sceneList() const { return sceneList_; }

  // Checks a scene file (read, parse, build a throw-away copy, the
  // components' own checks) the first time it is asked; later calls answer
  // from that check. Empty = fine.
  std::vector<std::string> Validate(int index);
  // Builds a scene from its kept parse; throws SceneLoadError with every
  // problem when the file does not validate.
  BuiltObjects BuildScene(int index);

  // Template files ("templates/follower.json"), read and checked once.
  TemplateRef LoadTemplate(const std::string& path);
  // A copy of a template's tree; its root is the one root. A template this
  // loader read is copied from the objects its check built, with no JSON
  // read again; any other is built from its JSON.
  BuiltObjects BuildTemplate(const TemplateRef& templ);

 private:
  struct SceneFile;
  std::string assetDir_;
  std::vector<std::string> sceneList_;
  std::vector<std::unique_ptr<SceneFile>> scenes_;  // per list entry, filled on first use
  std::vector<std::pair<std::string, TemplateRef>> templates_;
  // Kept here rather than in the template: a prototype's fields may hold its
  // own template, and the loader ends the cycle.
  std::vector<std::pair<const Template*, std::unique_ptr<TemplatePrototype>>> prototypes_;
};

// Every problem as one text, one per line.
std::string JoinProblems(const std::vector<std::string>& problems);

}  // namespace engine
