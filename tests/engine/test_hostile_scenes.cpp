// Scene files written to break the loader: each is refused with a message
// naming the file and the place, never a crash, a hang or a flood of output.
#include <gtest/gtest.h>

#include "tests/AssetFolderTest.h"

#include <filesystem>
#include <fstream>

#include "engine/Physics.h"
#include "engine/World.h"

namespace {

// `depth` objects, each the only child of the one before.
std::string NestedChildren(int depth) {
  // Each object adds two JSON levels, itself and its children array. 65 objects make 2 + 130 = 132
  // levels, under the limit of 256 for values, so the limit of 64 objects is the one that answers;
  // 20000 objects hit the value limit first.
  std::string s = R"({"objects": [)";
  for (int i = 0; i < depth; ++i) s += R"({"name": "N", "children": [)";
  for (int i = 0; i < depth; ++i) s += "]}";
  return s + "]}";
}

// A sphere collider whose radius is `value` (raw JSON text).
std::string SphereWithRadius(const std::string& value) {
  // The value goes in unquoted, so it can be a number such as 1e400 or a whole array.
  return R"({"objects": [{"name": "Ball", "components": [{"type": "SphereCollider", "radius": )" + value + "}]}]}";
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string NestedArray(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// One element is written before the loop, so LongList(3) gives [1,1,1] and n below 1 still gives
// one element.
std::string LongList(int n) {
  std::string s = "[1";
  for (int i = 1; i < n; ++i) s += ",1";
  return s + "]";
}

class HostileScenes : public crowdig_test::AssetFolderTest {
 protected:
  // Loads scenes/bad.json as written; the loader's message, or "" when it loaded.
  std::string LoadError() {
    // A new world for each call, so any root found after a failure comes from the refused scene.
    engine::World w(dir());
    // Names the scene directly, so no scenes/list.json is needed.
    w.SetSceneList({"scenes/bad.json"});
    try {
      w.LoadSceneNow(0);
    } catch (const engine::SceneLoadError& e) {
      EXPECT_TRUE(w.roots().empty()) << "something half-loaded stayed";
      return e.what();
    }
    return "";
  }
};

TEST_F(HostileScenes, RefusedWithFileAndPlace) {
  // The expected text may stand anywhere in the message. Object paths name each ancestor, so 65
  // nested children are N followed by 64 times /N. In the template case the path shows the
  // template's name T where the scene says E, and the message starts with the template's file.
  struct Case {
    const char* what;
    std::string scene;  // empty: the scene file is a directory
    std::string expected;
  } cases[] = {
      {"20000 nested children", NestedChildren(20000), "scenes/bad.json: line 1: values nest deeper than 256 levels"},
      {"a field value nested 100000 deep", SphereWithRadius(NestedArray(100000)),
       "scenes/bad.json: line 1: values nest deeper than 256 levels"},
      {"65 nested children", NestedChildren(65),
       "scenes/bad.json: object N" + Repeat("/N", 64) + ": objects nest deeper than 64 levels"},
      {"a deep template placed deep", R"({"objects": [{"name": "A", "children": [{"name": "B", "children": [{"name": "C", "children": [
         {"name": "D", "children": [{"name": "E", "template": "@templates/deep.json"}]}]}]}]}]})",
       "templates/deep.json: object A/B/C/D/T" + Repeat("/N", 60) + ": objects nest deeper than 64 levels"},
      {"a number beyond double range", SphereWithRadius("1e400"), "scenes/bad.json: not valid JSON ([json.exception.out_of_range.406] number overflow"},
      {"a number beyond float range", R"({"objects": [{"name": "Box", "components": [{"type": "BoxCollider", "size": [1, 1e39, 1]}]}]})",
       "scenes/bad.json: object Box: BoxCollider.size: expected a number within float range, got 1e+39"},
      {"a radius out of range", SphereWithRadius("1e30"), "scenes/bad.json: object Ball: SphereCollider.radius: 1e+30 is outside the allowed range 0..1000"},
      {"a negative radius", SphereWithRadius("-1"), "scenes/bad.json: object Ball: SphereCollider.radius: -1 is outside the allowed range 0..1000"},
      {"an enumeration value past its names", R"({"objects": [{"name": "Label", "components": [{"type": "Text", "alignment": 7}]}]})",
       "scenes/bad.json: object Label: Text.alignment: 7 is outside the allowed range 0..2; or name the value, one of Left, Center, Right"},
      {"a directory in place of the file", "", "scenes/bad.json: is a directory, not a file"},
      {"a non-string name", R"({"objects": [{"name": 5}]})", "scenes/bad.json: object GameObject: \"name\" must be a string"},
  };
  // 61 levels of its own: fine alone, too deep five levels down.
  const std::string deep = NestedChildren(60);
  // The piece from the first bracket on is the array plus the brace that closed the scene; here
  // that brace closes the template, and the added one closes the file. T and its 60 descendants
  // make 61 levels, and below A to D that is 4 + 61 = 65, one over the limit.
  Write("templates/deep.json", R"({"template": {"name": "T", "children": )" + deep.substr(deep.find('[')) + "}");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before may have left a file or a directory under this name, and either would block
    // creating the other kind.
    std::filesystem::remove_all(dir_ / "scenes/bad.json");
    if (c.scene.empty()) std::filesystem::create_directories(dir_ / "scenes/bad.json");
    else Write("scenes/bad.json", c.scene);
    const std::string msg = LoadError();
    // A scene that loads gives an empty message and fails here too, since no expected text is
    // empty.
    EXPECT_NE(msg.find(c.expected), std::string::npos) << (msg.empty() ? "loaded without complaint" : "got " + msg);
  }
  // The limits themselves load.
  Write("scenes/ok.json", NestedChildren(64));
  // 1000 is the upper end of the allowed range and must itself be accepted.
  Write("scenes/edge.json", SphereWithRadius("1000"));
  engine::World w(dir());
  w.SetSceneList({"scenes/ok.json", "scenes/edge.json"});
  EXPECT_NO_THROW(w.LoadSceneNow(0));
  EXPECT_NO_THROW(w.LoadSceneNow(1));
}

// A huge bad value or name is quoted cut short, not echoed whole.
TEST_F(HostileScenes, MessagesQuoteLongValuesCutShort) {
  // Each scene holds one value or name of at least 200000 characters. In the last case the error
  // is about the short component name Nope, so what must be cut is the object name that tells the
  // place.
  struct Case {
    const char* what;
    std::string scene;
    const char* expected;
  } cases[] = {
      {"a long list for a number", SphereWithRadius(LongList(200000)), "SphereCollider.radius: expected a number, got [1,1,1,"},
      {"a long field name", R"({"objects": [{"name": "Ball", "components": [{"type": "SphereCollider", ")" + std::string(200000, 'r') + R"(": 1}]}]})",
       "SphereCollider: unknown field \"rrrr"},
      {"a long component name", R"({"objects": [{"name": "Ball", "components": [{"type": ")" + std::string(200000, 'S') + R"("}]}]})",
       "unknown component \"SSSS"},
      {"a long object name", R"({"objects": [{"name": ")" + std::string(200000, 'n') + R"(", "components": [{"type": "Nope"}]}]})",
       "unknown component \"Nope\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("scenes/bad.json", c.scene);
    const std::string msg = LoadError();
    // Stops here because an empty message would pass the length check below.
    ASSERT_FALSE(msg.empty()) << "loaded without complaint";
    // A failure prints at most 400 characters, so a message that was not cut does not flood the
    // test output.
    EXPECT_NE(msg.find(c.expected), std::string::npos) << "got " << msg.substr(0, 400);
    EXPECT_NE(msg.find("\u2026"), std::string::npos) << "the cut is marked";
    EXPECT_LT(msg.size(), 1000u);
  }
}

TEST_F(HostileScenes, SceneListStaysInsideTheAssetsAndIsNotEmpty) {
  // Paths are judged by where they lead: scenes/../../x.json goes down one folder and up two, so
  // it ends above the asset folder although it starts inside.
  struct Case {
    const char* what;
    const char* list;
    const char* expected;
  } cases[] = {
      {"climbing out", R"({"scenes": ["../../../../etc/passwd"]})", "scenes/list.json: \"../../../../etc/passwd\" leaves the asset folder"},
      {"climbing out midway", R"({"scenes": ["scenes/../../x.json"]})", "leaves the asset folder"},
      {"absolute", R"({"scenes": ["/etc/passwd"]})", "scenes/list.json: \"/etc/passwd\" leaves the asset folder"},
      {"empty", R"({"scenes": []})", "scenes/list.json: \"scenes\" is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("scenes/list.json", c.list);
    engine::World w(dir());
    // Catches by hand because the message is checked as well as the type; reaching ADD_FAILURE
    // means the list was accepted.
    try {
      w.LoadSceneList();
      ADD_FAILURE() << "accepted";
    } catch (const engine::SceneLoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << "got " << e.what();
    }
  }
  // Dots inside a name are not a way out.
  Write("scenes/list.json", R"({"scenes": ["scenes/boot..v2.json", "./scenes/game.json"]})");
  // Two dots count only as a whole path part, so boot..v2.json is a plain name, and a leading ./
  // stays in the folder.
  engine::World w(dir());
  EXPECT_NO_THROW(w.LoadSceneList());
  EXPECT_EQ(w.sceneList().size(), 2u);
}

}  // namespace
