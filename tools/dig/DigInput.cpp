#include "DigInput.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Keeps every point well inside the integer frame's range.
constexpr double kMaxCoordinate = 1.0e6;
constexpr int kMaxResolution = 2000;

class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}

  [[noreturn]] void Fail(const std::string& member, const std::string& what) const {
    throw DigInputError(file_ + ": " + member + " " + what);
  }

  const json& Member(const json& object, const std::string& parent, const char* name) const {
    const std::string path = parent.empty() ? name : parent + "." + name;
    if (!object.contains(name)) Fail(path, "is missing; add it (see tools/dig/examples/tunnel.json)");
    return object.at(name);
  }

  const json& Object(const json& value, const std::string& path) const {
    if (!value.is_object()) Fail(path, "must be a JSON object {...}");
    return value;
  }

  double Number(const json& value, const std::string& path, double min, double max,
                const std::string& hint) const {
    if (!value.is_number()) Fail(path, "must be a number; " + hint);
    const double v = value.get<double>();
    if (!std::isfinite(v) || v < min || v > max) {
      std::ostringstream msg;
      msg << "is " << v << ", outside " << min << " to " << max << "; " << hint;
      Fail(path, msg.str());
    }
    return v;
  }

  double Positive(const json& value, const std::string& path, double max, const std::string& hint) const {
    const double v = Number(value, path, 0.0, max, hint);
    if (v <= 0.0) Fail(path, "must be greater than 0; " + hint);
    return v;
  }

  int Integer(const json& value, const std::string& path, int min, int max, const std::string& hint) const {
    if (!value.is_number_integer()) Fail(path, "must be a whole number; " + hint);
    const int64_t v = value.get<int64_t>();
    if (v < min || v > max) {
      Fail(path, "is " + std::to_string(v) + ", outside " + std::to_string(min) + " to " +
                     std::to_string(max) + "; " + hint);
    }
    return static_cast<int>(v);
  }

  engine::Vector2 Point(const json& value, const std::string& path) const {
    if (!value.is_array() || value.size() != 2) Fail(path, "must be a point [x, y] in world units");
    const std::string hint = "use touch-plane world units";
    return engine::Vector2(
        static_cast<float>(Number(value[0], path + "[0]", -kMaxCoordinate, kMaxCoordinate, hint)),
        static_cast<float>(Number(value[1], path + "[1]", -kMaxCoordinate, kMaxCoordinate, hint)));
  }

 private:
  std::string file_;
};

}  // namespace

DigInput ReadDigInput(const std::string& path) {
  const Reader r(path);
  std::ifstream in(path);
  if (!in) throw DigInputError(path + ": cannot open the file; check the --in path");
  json root;
  try {
    root = json::parse(in);
  } catch (const json::parse_error& e) {
    throw DigInputError(path + ": is not valid JSON (" + e.what() + "); fix the syntax at that byte");
  }
  r.Object(root, "the top level");
  DigInput input;

  const json& trunk = r.Object(r.Member(root, "", "trunk"), "trunk");
  const json& position = r.Member(trunk, "trunk", "position");
  if (!position.is_array() || position.size() != 3) r.Fail("trunk.position", "must be [x, y, z] in world units");
  for (int i = 0; i < 3; ++i) {
    input.position[i] = static_cast<float>(r.Number(position[static_cast<size_t>(i)],
                                                    "trunk.position[" + std::to_string(i) + "]",
                                                    -kMaxCoordinate, kMaxCoordinate, "use world units"));
  }
  input.blockSize = static_cast<float>(
      r.Positive(r.Member(trunk, "trunk", "blockSize"), "trunk.blockSize", 1000.0, "the side of one cell in world units"));
  const std::string cells = "set it to a cell count from 0 to " + std::to_string(kMaxResolution);
  input.resolutionX = r.Integer(r.Member(trunk, "trunk", "resolutionX"), "trunk.resolutionX", 0, kMaxResolution, cells);
  input.resolutionY = r.Integer(r.Member(trunk, "trunk", "resolutionY"), "trunk.resolutionY", 0, kMaxResolution, cells);
  input.depth = static_cast<float>(
      r.Number(r.Member(trunk, "trunk", "depth"), "trunk.depth", 0.0, 1000.0, "how far the walls reach behind the face"));
  if (static_cast<double>(input.blockSize) * std::max(input.resolutionX, input.resolutionY) > kMaxCoordinate) {
    r.Fail("trunk.blockSize", "times the resolution exceeds 1000000 world units; use fewer or smaller cells");
  }

  const json& tool = r.Object(r.Member(root, "", "tool"), "tool");
  input.diameter = static_cast<float>(
      r.Positive(r.Member(tool, "tool", "diameter"), "tool.diameter", 1000.0, "the tool's width in world units"));
  input.segmentCount =
      r.Integer(r.Member(tool, "tool", "segmentCount"), "tool.segmentCount", 3, 1000, "points per full circle");
  if (tool.contains("touchMoveDistance")) {
    input.touchMoveDistance = static_cast<float>(r.Number(tool["touchMoveDistance"], "tool.touchMoveDistance", 0.0,
                                                          1000.0, "shorter capsules are not cut"));
  }

  const json& cuts = r.Member(root, "", "cuts");
  if (!cuts.is_array()) r.Fail("cuts", "must be an array of cuts [{...}, ...]");
  for (size_t i = 0; i < cuts.size(); ++i) {
    const std::string at = "cuts[" + std::to_string(i) + "]";
    const json& c = r.Object(cuts[i], at);
    DigInput::Cut cut;
    const bool circle = c.contains("circle"), capsule = c.contains("capsule");
    if (circle == capsule) r.Fail(at, "needs exactly one of \"circle\": [x, y] or \"capsule\": [[x0, y0], [x1, y1]]");
    if (circle) {
      cut.from = cut.to = r.Point(c["circle"], at + ".circle");
    } else {
      const json& ends = c["capsule"];
      if (!ends.is_array() || ends.size() != 2) r.Fail(at + ".capsule", "must be two points [[x0, y0], [x1, y1]]");
      cut.capsule = true;
      cut.from = r.Point(ends[0], at + ".capsule[0]");
      cut.to = r.Point(ends[1], at + ".capsule[1]");
    }
    const json& clip = r.Member(c, at, "clip");
    if (clip == "Sub") {
      cut.clip = ClipType::Sub;
    } else if (clip == "Add") {
      cut.clip = ClipType::Add;
    } else {
      r.Fail(at + ".clip", "must be \"Sub\" (remove material) or \"Add\" (put it back), got " + clip.dump());
    }
    input.cuts.push_back(cut);
  }
  return input;
}
