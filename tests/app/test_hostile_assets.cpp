// Asset and input files written to break the game: values that would crash or
// hang play are refused when checked, and every message names the file and
// the place.
#include <gtest/gtest.h>

#include "tests/AssetFolderTest.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/InputTimeline.h"
#include "engine/World.h"

namespace {

// The base class supplies the folder dir_ and Write, which puts a file into it.
class HostileFiles : public crowdig_test::AssetFolderTest {};

// One component with one field set; validation must refuse what play cannot run.
TEST_F(HostileFiles, FieldsOutsideTheirRangeAreRefusedByValidation) {
  // value is raw JSON pasted in without quotes, so one column serves numbers and arrays alike. The
  // accepted rows sit on the limits themselves, such as period 0.2 or segmentCount 3 and 256, to
  // show that the ranges include their ends. For a vector, one component out of range is enough to
  // refuse the field.
  struct Case {
    const char* type;
    const char* field;
    const char* value;
    const char* expected;  // empty: accepted
  } cases[] = {
      {"RuntimeCircleClipper", "segmentCount", "0", "RuntimeCircleClipper.segmentCount: 0 is outside the allowed range 3..256"},
      {"RuntimeCircleClipper", "segmentCount", "10000000", "RuntimeCircleClipper.segmentCount: 10000000 is outside the allowed range 3..256"},
      {"MovingCircleClipper", "segmentCount", "-4", "MovingCircleClipper.segmentCount: -4 is outside the allowed range 3..256"},
      {"AwakeCircleClipper", "segmentCount", "2", "AwakeCircleClipper.segmentCount: 2 is outside the allowed range 3..256"},
      {"SphereCollider", "radius", "1e30", "SphereCollider.radius: 1e+30 is outside the allowed range 0..1000"},
      {"LevelManager", "gameCycleIndex", "-1", "LevelManager.gameCycleIndex: -1 is outside the allowed range 0..1000000"},
      {"HazardMover", "period", "0", "HazardMover.period: 0 is outside the allowed range 0.2..60"},
      {"HazardMover", "phase", "1.5", "HazardMover.phase: 1.5 is outside the allowed range 0..1"},
      {"HazardMover", "angle", "90", "HazardMover.angle: 90 is outside the allowed range -85..85"},
      {"HazardMover", "period", "0.2", ""},
      {"DestructibleTrunk", "resolutionX", "2000", "DestructibleTrunk.resolutionX: 2000 is outside the allowed range 1..100"},
      {"DestructibleTrunk", "resolutionY", "0", "DestructibleTrunk.resolutionY: 0 is outside the allowed range 1..100"},
      {"DestructibleTrunk", "resolutionY", "-3", "DestructibleTrunk.resolutionY: -3 is outside the allowed range 1..100"},
      {"DestructibleTrunk", "blockSize", "1e-06", "DestructibleTrunk.blockSize: 1e-06 is outside the allowed range 0.01..100"},
      {"DestructibleTrunk", "blockSize", "0", "DestructibleTrunk.blockSize: 0 is outside the allowed range 0.01..100"},
      {"DestructibleTrunk", "depth", "-1", "DestructibleTrunk.depth: -1 is outside the allowed range 0..1000"},
      {"BoxCollider", "size", "[1, 1e30, 1]", "BoxCollider.size: 1e+30 is outside the allowed range 0..1000"},
      {"BoxCollider", "size", "[-1, 1, 1]", "BoxCollider.size: -1 is outside the allowed range 0..1000"},
      {"DestructibleTrunk", "resolutionX", "100", ""},
      {"DestructibleTrunk", "blockSize", "0.01", ""},
      {"BoxCollider", "size", "[1000, 0, 0.5]", ""},
      {"RuntimeCircleClipper", "segmentCount", "3", ""},
      {"RuntimeCircleClipper", "segmentCount", "256", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "." + c.field + " = " + c.value);
    // For a HazardMover with period 0 the file reads {"objects": [{"name": "Holder", "components":
    // [{"type": "HazardMover", "period": 0}]}]}.
    Write("scenes/s.json", std::string(R"({"objects": [{"name": "Holder", "components": [{"type": ")") + c.type + "\", \"" + c.field +
                               "\": " + c.value + "}]}]}");
    // A new world for each case, so nothing loaded from the previous s.json can answer for this
    // one.
    engine::World w(dir_.string());
    w.SetSceneList({"scenes/s.json"});
    std::string all;
    // A lone component may draw other complaints as well, so the messages are joined and searched
    // instead of compared as a whole.
    for (const auto& e : w.ValidateScene(0)) all += e + "\n";
    // An accepted value is judged by this name alone: no message may mention the field, while
    // messages about other things do not fail the case.
    const std::string field = std::string(c.type) + "." + c.field;
    if (*c.expected) EXPECT_NE(all.find(std::string("scenes/s.json: object Holder: ") + c.expected), std::string::npos) << all;
    else EXPECT_EQ(all.find(field), std::string::npos) << all;
  }
}

TEST_F(HostileFiles, BrokenTimelineFilesNameTheFile) {
  // text is a std::string because the deep nesting row is built at run time. Its 100000 open
  // brackets could exhaust the stack of a parser that recurses per level, so the reader has to
  // stop at its limit of 256. The number 1e400 is valid JSON syntax but above the largest double,
  // about 1.8e308.
  struct Case {
    const char* what;
    std::string text;  // empty: the file is a directory
    const char* expected;
  } cases[] = {
      {"a number beyond double range", R"({"events": [{"t": 1e400, "tap": "X"}]})", "in.json: not valid JSON ([json.exception.out_of_range.406]"},
      {"a directory", "", "in.json: is a directory, not a file"},
      {"deep nesting", R"({"events": [{"t": 1, "tap": )" + std::string(100000, '[') + std::string(100000, ']') + "}]}",
       "in.json: line 1: values nest deeper than 256 levels"},
      {"a syntax error", R"({"events": [)", "in.json: not valid JSON"},
  };
  const std::string file = (dir_ / "in.json").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one path, and one of them leaves a directory there that a later file could
    // not replace. remove_all takes a file, a directory or nothing at all.
    std::filesystem::remove_all(file);
    if (c.text.empty()) std::filesystem::create_directories(file);
    else Write("in.json", c.text);
    try {
      app::InputTimeline::FromFile(file);
      // Reached only when nothing was thrown. The failure is recorded without leaving the test, so
      // the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
      // The catch above also takes classes derived from std::runtime_error. The cast looks at the
      // real type of the thrown object and gives null unless it is a scene error.
      EXPECT_EQ(dynamic_cast<const engine::SceneLoadError*>(&e), nullptr) << "not a scene problem";
    }
  }
}

}  // namespace
