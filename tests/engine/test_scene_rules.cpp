// Rules declared in a component's field table (required fields, ranges,
// enumeration values) and the loader's messages for breaking them; and the
// loader's promise that a file is read and checked once.
#include <gtest/gtest.h>

#include "tests/AssetFolderTest.h"

#include <filesystem>

#include "engine/FieldCodecs.h"
#include "engine/World.h"

namespace {

// Checks that field rules stated in Reflect are enforced both when a scene is validated and when
// it is loaded. SceneRules tests write a JSON file through the fixture, point a fresh World at it,
// and then ask for problems or load it. Ruled carries the rules under test: a required reference,
// two numeric ranges and an enumeration. Registration makes it reachable by its type name, so the
// JSON can name it.
enum class Lane { Left, Middle, Right };

}  // namespace

template <>
struct engine::EnumNames<Lane> {
  // Position is the enumerator's value, so the order must follow Lane. Three names give the range
  // 0..2 that the message for lane 3 quotes.
  static constexpr const char* names[] = {"Left", "Middle", "Right"};
};

namespace {

class Ruled : public engine::Component {
 public:
  engine::Ref<engine::GameObject> target;
  float speed = 1;
  int laps = 1;
  Lane lane = Lane::Middle;
  static void Reflect(engine::Fields<Ruled>& f) {
    // target alone is Required. The cases can leave out speed, laps or lane and still expect just
    // one problem.
    f.Field("target", &Ruled::target).Required("point it at the object to follow")
        .Field("speed", &Ruled::speed).Range(0, 10)
        .Field("laps", &Ruled::laps).Range(1, 99)
        .Field("lane", &Ruled::lane);
  }
};
CROWDIG_REGISTER_AT_START(Ruled);

class SceneRules : public crowdig_test::AssetFolderTest {};

TEST_F(SceneRules, ABrokenRuleNamesTheFileTheObjectTheFieldAndTheFix) {
  const struct {
    const char* what;
    const char* fields;  // the Ruled entry's members after "type"
    const char* message;
  } cases[] = {
      {"a number above its range", R"("target": "#t", "speed": 12)", "scenes/a.json: object Car: Ruled.speed: 12 is outside the allowed range 0..10"},
      {"an integer below its range", R"("target": "#t", "laps": 0)", "scenes/a.json: object Car: Ruled.laps: 0 is outside the allowed range 1..99"},
      {"an enumeration value past its names", R"("target": "#t", "lane": 3)", "scenes/a.json: object Car: Ruled.lane: 3 is outside the allowed range 0..2"},
      {"a required field left out", R"("speed": 2)",
       "scenes/a.json: object Car: Ruled.target: missing, and the component needs it; point it at the object to follow"},
      {"a required field given as null", R"("target": null)",
       "scenes/a.json: object Car: Ruled.target: is null, and the component needs it; point it at the object to follow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Object T owns the id "t" that "#t" refers to, so a broken rule is the sole problem. The
    // closing text ends the component, its list, Car, the object list and the document, in that
    // order.
    Write("scenes/a.json", std::string(R"({"objects": [{"name": "T", "id": "t"}, {"name": "Car", "components": [{"type": "Ruled", )") +
                               c.fields + "}]}]}");
    engine::World w(dir());
    w.SetSceneList({"scenes/a.json"});
    const std::vector<std::string> problems = w.ValidateScene(0);
    // An assertion, because problems[0] is read next and must exist.
    ASSERT_EQ(problems.size(), 1u);
    // rfind from position 0 matches only at the start, so the report may go on after the expected
    // text but may not put anything before it.
    EXPECT_EQ(problems[0].rfind(c.message, 0), 0u) << problems[0];
    EXPECT_THROW(w.LoadSceneNow(0), engine::SceneLoadError);
    // The refused load must leave no objects behind, not even T, which breaks no rule.
    EXPECT_TRUE(w.roots().empty());
  }
}

TEST_F(SceneRules, AFileWithinTheRulesLoads) {
  // speed 10 and laps 1 sit exactly on their limits, so both ends of a range are allowed. The lane
  // is given by name here and by number in the failing case.
  Write("scenes/a.json", R"({"objects": [{"name": "T", "id": "t"},
    {"name": "Car", "components": [{"type": "Ruled", "target": "#t", "speed": 10, "laps": 1, "lane": "Right"}]}]})");
  engine::World w(dir());
  w.SetSceneList({"scenes/a.json"});
  w.LoadSceneNow(0);
  const Ruled* r = w.FindObjectOfType<Ruled>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->target.get(), w.FindByPath("T"));
  EXPECT_EQ(r->lane, Lane::Right);
}

TEST_F(SceneRules, AReloadBuildsFromTheFileAsFirstReadAndChecked) {
  Write("scenes/a.json", R"({"objects": [{"name": "First"}]})");
  engine::World w(dir());
  w.SetSceneList({"scenes/a.json"});
  w.LoadSceneNow(0);
  // Gone from the disk: a reload must not need the file again.
  std::filesystem::remove(dir() + "/scenes/a.json");
  // Unlike LoadSceneNow above, the reload is given a Tick before its result is looked up.
  w.LoadScene(0);
  w.Tick(0.01f);
  EXPECT_NE(w.FindByPath("First"), nullptr);
  // Validation must also answer from what was kept, since the file can no longer be opened.
  EXPECT_TRUE(w.ValidateScene(0).empty());
}

}  // namespace
