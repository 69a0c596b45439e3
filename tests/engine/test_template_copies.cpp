// Template copies: a copy made from a template's kept prototype is the copy
// its JSON builds, down to every field, reference and creation order.
#include <gtest/gtest.h>

#include "tests/AssetFolderTest.h"

#include <algorithm>
#include <memory>

#include "engine/Component.h"
#include "engine/FieldCodecs.h"
#include "engine/SceneLoader.h"
#include "engine/Template.h"

namespace {

enum class Mood { Calm, Wild, Sleepy };

struct Leash {
  int length = 1;
  engine::Ref<engine::GameObject> holder;
  static void Reflect(engine::Fields<Leash>& f) { f.Field("length", &Leash::length).Field("holder", &Leash::holder); }
};

}  // namespace

template <>
struct engine::EnumNames<Mood> {
  static constexpr const char* names[] = {"Calm", "Wild", "Sleepy"};
};

namespace {

// One field of every kind a scene file can set.
class CopyKinds : public engine::Component {
 public:
  int count = 0;
  float speed = 1.5f;
  bool loud = false;
  std::string label = "x";
  engine::Vector2 v2{0};
  engine::Vector3 v3{0};
  engine::Vector4 v4{0};
  engine::Vector2Int cell{0, 0};
  engine::Color tint = engine::Color::White();
  Mood mood = Mood::Calm;
  std::vector<int> numbers{7, 7};
  Leash leash;
  std::vector<Leash> leashes;
  engine::Ref<engine::GameObject> other;
  engine::Ref<CopyKinds> peer;
  engine::TemplateRef spawn;
  static void Reflect(engine::Fields<CopyKinds>& f) {
    f.Field("count", &CopyKinds::count)
        .Field("speed", &CopyKinds::speed)
        .Field("loud", &CopyKinds::loud)
        .Field("label", &CopyKinds::label)
        .Field("v2", &CopyKinds::v2)
        .Field("v3", &CopyKinds::v3)
        .Field("v4", &CopyKinds::v4)
        .Field("cell", &CopyKinds::cell)
        .Field("tint", &CopyKinds::tint)
        .Field("mood", &CopyKinds::mood)
        .Field("numbers", &CopyKinds::numbers)
        .Field("leash", &CopyKinds::leash)
        .Field("leashes", &CopyKinds::leashes)
        .Field("other", &CopyKinds::other)
        .Field("peer", &CopyKinds::peer)
        .Field("spawn", &CopyKinds::spawn);
  }
};
CROWDIG_REGISTER_AT_START(CopyKinds);

// Objects named by their place in the copy, so two copies compare equal and a
// reference left pointing at another tree shows.
class IndexNamer : public engine::RefNamer {
 public:
  explicit IndexNamer(const engine::BuiltObjects& b) : b_(b) {}
  std::string NameObject(const engine::GameObject* go) const override {
    for (size_t i = 0; i < b_.objects.size(); ++i)
      if (b_.objects[i].get() == go) return "#" + std::to_string(i);
    return "outside the copy";
  }

 private:
  const engine::BuiltObjects& b_;
};

// Everything a copy is: per object its state, family, creation rank and the
// reflected dump of each component.
engine::Json Dump(const engine::BuiltObjects& b) {
  std::vector<uint64_t> ids;
  for (const auto& o : b.objects) {
    ids.push_back(o->instanceId());
    for (const auto& c : o->components()) ids.push_back(c->instanceId());
  }
  std::sort(ids.begin(), ids.end());
  auto rank = [&](uint64_t id) { return std::lower_bound(ids.begin(), ids.end(), id) - ids.begin(); };
  const IndexNamer namer(b);
  engine::WriteContext ctx{&namer};
  engine::Json out = engine::Json::array();
  for (const auto& o : b.objects) {
    const engine::Transform& t = o->transform();
    const engine::Quaternion q = t.localRotation();
    engine::Json j = {{"name", o->name()},
                      {"tag", o->tag()},
                      {"active", o->activeSelf()},
                      {"made", rank(o->instanceId())},
                      {"parent", t.parent() ? engine::Json(namer.NameObject(&t.parent()->gameObject())) : engine::Json()},
                      {"position", {t.localPosition().x, t.localPosition().y, t.localPosition().z}},
                      {"rotation", {q.w, q.x, q.y, q.z}},
                      {"scale", {t.localScale().x, t.localScale().y, t.localScale().z}}};
    for (const engine::Transform* k : t.children()) j["children"].push_back(namer.NameObject(&k->gameObject()));
    for (const auto& c : o->components()) {
      const engine::Component& comp = *c;
      const engine::ComponentType* type = engine::ComponentRegistry::Find(std::type_index(typeid(comp)));
      engine::Json cj = {{"type", type->name}, {"enabled", c->enabled()}, {"made", rank(c->instanceId())}};
      for (const engine::FieldInfo& f : *type->fields) cj[f.name] = f.write(c.get(), ctx);
      j["components"].push_back(cj);
    }
    out.push_back(j);
  }
  return out;
}

void ExpectSame(const engine::Json& copy, const engine::Json& built) {
  ASSERT_EQ(copy.size(), built.size());
  for (size_t i = 0; i < copy.size(); ++i) EXPECT_EQ(copy[i].dump(), built[i].dump()) << "object #" << i;
}

class TemplateCopies : public crowdig_test::AssetFolderTest {};

TEST_F(TemplateCopies, CopyFromThePrototypeEqualsTheBuildFromJson) {
  Write("templates/kid.json", R"({"template": {"name": "Kid", "tag": "Kid", "components": [{"type": "CopyKinds", "count": 3}],
    "children": [{"name": "Toy", "components": [{"type": "CopyKinds", "other": "#kid"}]}], "id": "kid"}})");
  // Every field kind set away from its default; references forward, back and
  // to the root; a placed template given its own name, placement, component
  // and child on top (made after the template's tree); the template naming itself.
  Write("templates/whole.json", R"({"template": {"name": "Whole", "id": "root", "tag": "Player", "position": [1, 2, 3],
    "rotation": [10, 20, 30], "scale": [2, 2, 2],
    "components": [
      {"type": "CopyKinds", "count": -4, "speed": 0.25, "loud": true, "label": "hello", "v2": [1, 2], "v3": [3, 4, 5],
       "v4": [6, 7, 8, 9], "cell": [-2, 3], "tint": "#10203040", "mood": "Wild", "numbers": [3, 1, 2],
       "leash": {"length": 5, "holder": "#leaf"}, "leashes": [{"holder": "#root"}, {"length": 9}],
       "other": "#leaf", "peer": "#leaf", "spawn": "@templates/kid.json"},
      {"type": "CopyKinds", "enabled": false, "mood": 2, "numbers": []}],
    "children": [
      {"name": "Mid", "active": false, "children": [
        {"name": "Leaf", "id": "leaf", "components": [{"type": "CopyKinds", "peer": "#root", "spawn": "@templates/whole.json"}]}]},
      {"name": "Placed", "id": "placed", "template": "@templates/kid.json", "position": [0, 0, 9],
       "components": [{"type": "CopyKinds", "other": "#placed", "peer": "#placed"}],
       "children": [{"name": "Extra", "components": [{"type": "CopyKinds", "label": "extra"}]}]}]}})");
  engine::SceneLoader loader(dir());
  const engine::TemplateRef whole = loader.LoadTemplate("templates/whole.json");
  // Not read by this loader, so built from its JSON.
  const auto fromJson = std::make_shared<const engine::Template>(whole->file(), whole->root());

  const engine::BuiltObjects built = loader.BuildTemplate(fromJson);
  const engine::BuiltObjects copy = loader.BuildTemplate(whole);
  ExpectSame(Dump(copy), Dump(built));
  ASSERT_EQ(copy.roots.size(), 1u);
  EXPECT_EQ(copy.roots.front(), copy.objects.back().get());
  // The shared template, not a copy of it.
  EXPECT_EQ(copy.roots.front()->GetComponent<CopyKinds>()->spawn, loader.LoadTemplate("templates/kid.json"));

  // A second copy is new objects again, its references inside itself.
  const engine::BuiltObjects again = loader.BuildTemplate(whole);
  ExpectSame(Dump(again), Dump(built));
  EXPECT_NE(again.roots.front(), copy.roots.front());
}

}  // namespace
