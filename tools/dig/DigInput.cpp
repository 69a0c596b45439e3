/*
 * Turns the JSON text of a dig job into a checked DigInput, or throws a DigInputError that names
 * the member at fault. Reading from disk hands the whole text to the parser, which measures the
 * nesting, builds the JSON tree and walks it: the trunk, then the tool, then the cuts. That order
 * matters, because the work estimate is built from the finished trunk and tool and is charged with
 * each cut before the cut is stored. The first bad value ends the read, so a caller gets a
 * complete job or none.
 */
#include "DigInput.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/JsonNesting.h"

using nlohmann::json;

namespace {

using L = DigLimits;

// Checks single JSON values and throws on the first that does not fit, with the file and the
// member's dotted path in the message. The references it hands back point into the caller's JSON
// tree, which must outlive them.
class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}

  // Being noreturn, it lets the checks below carry on after a failed test without a return of
  // their own.
  [[noreturn]] void Fail(const std::string& member, const std::string& what) const {
    throw DigInputError(file_ + ": " + member + " " + what);
  }

  // Expects an object, so callers pass the parent through Object first. The path is just "trunk"
  // at the top level and "trunk.depth" further down.
  const json& Member(const json& object, const std::string& parent, const char* name) const {
    const std::string path = parent.empty() ? name : parent + "." + name;
    if (!object.contains(name)) Fail(path, "is missing; add it (see tools/dig/examples/tunnel.json)");
    return object.at(name);
  }

  // A misspelt member would otherwise be ignored and its default used.
  void OnlyMembers(const json& object, const std::string& path, std::initializer_list<const char*> names) const {
    for (const auto& item : object.items()) {
      if (std::find_if(names.begin(), names.end(), [&](const char* n) { return item.key() == n; }) != names.end())
        continue;
      std::string known;
      for (const char* n : names) known += std::string(known.empty() ? "" : ", ") + n;
      Fail(path.empty() ? Quote(item.key()) : path + "." + Quote(item.key()),
           "is not a member here; the members are " + known);
    }
  }

  // Hands the same value back, so a check can be wrapped around a lookup in one expression.
  const json& Object(const json& value, const std::string& path) const {
    if (!value.is_object()) Fail(path, "must be a JSON object {...}");
    return value;
  }

  // Both bounds are allowed values, and whole numbers pass as well as fractions.
  double Number(const json& value, const std::string& path, double min, double max,
                const std::string& hint) const {
    if (!value.is_number()) Fail(path, "must be a number; " + hint);
    const double v = value.get<double>();
    // NaN compares false with both bounds, so the range test alone would let it through.
    if (!std::isfinite(v) || v < min || v > max) {
      std::ostringstream msg;
      msg << "is " << Shown(value) << ", outside " << min << " to " << max << "; " << hint;
      Fail(path, msg.str());
    }
    return v;
  }

  // Checks against 0 first and the real minimum second, to give two different messages. With a
  // minimum of 0.01 and a maximum of 100, -1 is reported as outside 0 to 100, but 0.005 as below
  // the smallest 0.01.
  double Positive(const json& value, const std::string& path, double min, double max, const std::string& hint) const {
    const double v = Number(value, path, 0.0, max, hint);
    if (v < min) {
      std::ostringstream msg;
      msg << "is " << Shown(value) << ", below the smallest " << min << "; " << hint;
      Fail(path, msg.str());
    }
    return v;
  }

  int Integer(const json& value, const std::string& path, int min, int max, const std::string& hint) const {
    // The test is on how the number was written: 10 passes, while 10.0 is held as a floating-point
    // value and refused.
    if (!value.is_number_integer()) Fail(path, "must be a whole number; " + hint);
    // Read as unsigned a huge value would wrap into range (2^64 - 1 reads as -1).
    const bool inRange = value.is_number_unsigned()
                             ? value.get<uint64_t>() <= static_cast<uint64_t>(max) &&
                                   static_cast<int64_t>(value.get<uint64_t>()) >= min
                             : value.get<int64_t>() >= min && value.get<int64_t>() <= max;
    if (!inRange) {
      Fail(path, "is " + Shown(value) + ", outside " + std::to_string(min) + " to " + std::to_string(max) + "; " + hint);
    }
    return static_cast<int>(value.get<int64_t>());
  }

  engine::Vector2 Point(const json& value, const std::string& path) const {
    // The size is settled here, so indexing elements 0 and 1 below stays within the array.
    if (!value.is_array() || value.size() != 2) Fail(path, "must be a point [x, y] in world units");
    const std::string hint = "use touch-plane world units";
    // One after the other, so the first bad coordinate is the one named.
    const double x = Number(value[0], path + "[0]", -L::kMaxCoordinate, L::kMaxCoordinate, hint);
    const double y = Number(value[1], path + "[1]", -L::kMaxCoordinate, L::kMaxCoordinate, hint);
    return engine::Vector2(static_cast<float>(x), static_cast<float>(y));
  }

  static std::string Quote(const std::string& s) {
    return "\"" + (s.size() > 40 ? s.substr(0, 40) + "..." : s) + "\"";
  }
  // A value as the file wrote it, cut short.
  static std::string Shown(const json& value) {
    // With the replace handler, a string that is not valid UTF-8 is still printed; the default
    // handler would throw a JSON exception in place of the intended message.
    const std::string s = value.dump(-1, ' ', false, json::error_handler_t::replace);
    return s.size() > 60 ? s.substr(0, 60) + "..." : s;
  }

 private:
  std::string file_;
};


// The work a job asks for, estimated as it is read. A cut clips every cell of
// its bounding box, and each clip costs about the points of the cell's outline
// so far plus those the cut adds to it: overlapping cuts in the same cells
// grow their outlines and the cost with them.
class WorkEstimate {
 public:
  // Needs the trunk and tool already read and range-checked, since it divides by the diameter.
  // Each cell starts with the 4 corners of a square. With 10 segments and diameter 1.2, cells of
  // side 1 give min(10, 16.7) + 4 = 14 points per cut, and cells of side 0.1 give 1.67 + 4 = 5.67.
  explicit WorkEstimate(const DigInput& in)
      : in_(in), points_(static_cast<size_t>(in.resolutionX) * static_cast<size_t>(in.resolutionY), 4.0) {
    // The part of a cut's outline inside one cell: all of it when the cell is
    // larger than the tool, else about the cell's share of its circumference.
    added_ = std::min<double>(in.segmentCount, 2.0 * in.segmentCount * in.blockSize / in.diameter) + 4.0;
  }

  // False once the cells reached or the points clipped pass the limits.
  bool Add(const DigInput::Cut& cut) {
    const double s = in_.blockSize, r = 0.5 * in_.diameter;
    // The clamps differ on purpose: first stays in 0 to n and last in -1 to n - 1, so a box wholly
    // off one side yields last < first. Clamping before the cast also keeps a far coordinate
    // within int range.
    const auto first = [&](double v, int n) { return static_cast<int>(std::clamp(std::floor(v / s), 0.0, double(n))); };
    const auto last = [&](double v, int n) { return static_cast<int>(std::clamp(std::floor(v / s), -1.0, double(n - 1))); };
    // The box is widened by the tool's radius and taken relative to the trunk's position. With the
    // trunk at 0, cells of side 1 and diameter 1.2, a circle at x = 3 spans 2.4 to 3.6 and so
    // reaches columns 2 and 3.
    const double x0 = std::min(cut.from.x, cut.to.x) - r - in_.position.x, x1 = std::max(cut.from.x, cut.to.x) + r - in_.position.x;
    const double y0 = std::min(cut.from.y, cut.to.y) - r - in_.position.y, y1 = std::max(cut.from.y, cut.to.y) + r - in_.position.y;
    const int cx0 = first(x0, in_.resolutionX), cx1 = last(x1, in_.resolutionX);
    const int cy0 = first(y0, in_.resolutionY), cy1 = last(y1, in_.resolutionY);
    // A cut that misses the grid costs nothing and is accepted; with a resolution of 0 this holds
    // for every cut.
    if (cx1 < cx0 || cy1 < cy0) return true;
    cells_ += double(cx1 - cx0 + 1) * double(cy1 - cy0 + 1);
    // Tested before the loops, so that over a whole job they visit no more cells than this limit.
    if (cells_ > DigLimits::kMaxCellCuts) return false;
    for (int x = cx0; x <= cx1; ++x) {
      for (int y = cy0; y <= cy1; ++y) {
        // The cell's outline grows first and is then charged in full. At 14 added points, the
        // first cut in a cell costs 18 and the second 32, 50 together.
        double& p = points_[static_cast<size_t>(x) + static_cast<size_t>(in_.resolutionX) * static_cast<size_t>(y)];
        p += added_;
        clipped_ += p;
      }
    }
    return clipped_ <= DigLimits::kMaxClippedPoints;
  }

 private:
  // Held by reference, so the job must outlive the estimate; its trunk and tool must not change
  // after construction, or added_ and points_ no longer match them.
  const DigInput& in_;
  std::vector<double> points_;  // estimated outline points per cell
  // cells_ and clipped_ are running totals over the cuts added so far, while added_ is fixed by
  // the constructor.
  double added_ = 0, cells_ = 0, clipped_ = 0;
};

}  // namespace

DigInput ParseDigInput(const std::string& text, const std::string& path) {
  const Reader r(path);
  // Measured on the raw text, so a job nested too deeply is turned away before a tree is built
  // from it.
  if (engine::MeasureJsonNesting(text, L::kMaxNesting).line != 0) {
    throw DigInputError(path + ": nests arrays and objects deeper than " + std::to_string(L::kMaxNesting) +
                        " levels; a dig job needs 5 (see tools/dig/examples/tunnel.json)");
  }
  json root;
  try {
    root = json::parse(text);
  } catch (const json::exception& e) {
    // Syntax errors and numbers beyond double range (1e400) alike.
    throw DigInputError(path + ": is not valid JSON (" + e.what() + "); fix it at that byte");
  }
  r.Object(root, "the top level");
  r.OnlyMembers(root, "", {"trunk", "tool", "cuts"});
  DigInput input;

  // These references point into root, which therefore has to stay unchanged while the job is read.
  const json& trunk = r.Object(r.Member(root, "", "trunk"), "trunk");
  r.OnlyMembers(trunk, "trunk", {"position", "blockSize", "resolutionX", "resolutionY", "depth"});
  const json& position = r.Member(trunk, "trunk", "position");
  if (!position.is_array() || position.size() != 3) r.Fail("trunk.position", "must be [x, y, z] in world units");
  for (int i = 0; i < 3; ++i) {
    input.position[i] = static_cast<float>(r.Number(position[static_cast<size_t>(i)],
                                                    "trunk.position[" + std::to_string(i) + "]",
                                                    -L::kMaxCoordinate, L::kMaxCoordinate, "use world units"));
  }
  input.blockSize = static_cast<float>(r.Positive(r.Member(trunk, "trunk", "blockSize"), "trunk.blockSize",
                                                  L::kMinBlockSize, L::kMaxBlockSize,
                                                  "the side of one cell in world units"));
  const std::string cells = "set it to a cell count from 0 to " + std::to_string(L::kMaxResolution);
  input.resolutionX = r.Integer(r.Member(trunk, "trunk", "resolutionX"), "trunk.resolutionX", 0, L::kMaxResolution, cells);
  input.resolutionY = r.Integer(r.Member(trunk, "trunk", "resolutionY"), "trunk.resolutionY", 0, L::kMaxResolution, cells);
  input.depth = static_cast<float>(r.Number(r.Member(trunk, "trunk", "depth"), "trunk.depth", 0.0, L::kMaxDepth,
                                            "how far the walls reach behind the face"));
  // Each value can be within its own limit and the product still too large: 256 cells of side 100
  // would span 25600 units. The longer side decides, and exactly 10000 is accepted.
  if (static_cast<double>(input.blockSize) * std::max(input.resolutionX, input.resolutionY) > L::kMaxCoordinate) {
    r.Fail("trunk.blockSize", "times the resolution exceeds 10000 world units; use fewer or smaller cells");
  }

  const json& tool = r.Object(r.Member(root, "", "tool"), "tool");
  r.OnlyMembers(tool, "tool", {"diameter", "segmentCount", "touchMoveDistance"});
  input.diameter = static_cast<float>(r.Positive(r.Member(tool, "tool", "diameter"), "tool.diameter",
                                                 L::kMinBlockSize, L::kMaxDiameter, "the tool's width in world units"));
  input.segmentCount = r.Integer(r.Member(tool, "tool", "segmentCount"), "tool.segmentCount", L::kMinSegments,
                                 L::kMaxSegments, "points per full circle");
  // The one optional tool member; without it the default from DigInput stays. The contains test
  // must come first, because operator[] on a const object requires the key to exist.
  if (tool.contains("touchMoveDistance")) {
    input.touchMoveDistance = static_cast<float>(r.Number(tool["touchMoveDistance"], "tool.touchMoveDistance", 0.0,
                                                          L::kMaxTouchMoveDistance, "shorter capsules are not cut"));
  }

  const json& cuts = r.Member(root, "", "cuts");
  if (!cuts.is_array()) r.Fail("cuts", "must be an array of cuts [{...}, ...]");
  if (cuts.size() > L::kMaxCuts) {
    r.Fail("cuts", "holds " + std::to_string(cuts.size()) + " cuts, more than " + std::to_string(L::kMaxCuts) +
                       "; split the job into several files");
  }
  // Built only now, as its constructor reads the resolution, cell size, diameter and segment count
  // set above.
  WorkEstimate work(input);
  for (size_t i = 0; i < cuts.size(); ++i) {
    const std::string at = "cuts[" + std::to_string(i) + "]";
    const json& c = r.Object(cuts[i], at);
    r.OnlyMembers(c, at, {"circle", "capsule", "clip"});
    DigInput::Cut cut;
    const bool circle = c.contains("circle"), capsule = c.contains("capsule");
    // Equal flags mean that neither shape or both were given. Past this line exactly one key
    // exists, which the lookups below rely on.
    if (circle == capsule) r.Fail(at, "needs exactly one of \"circle\": [x, y] or \"capsule\": [[x0, y0], [x1, y1]]");
    if (circle) {
      // With both ends at the centre, the estimate's bounding box becomes that of a single circle.
      cut.from = cut.to = r.Point(c["circle"], at + ".circle");
    } else {
      const json& ends = c["capsule"];
      if (!ends.is_array() || ends.size() != 2) r.Fail(at + ".capsule", "must be two points [[x0, y0], [x1, y1]]");
      cut.capsule = true;
      cut.from = r.Point(ends[0], at + ".capsule[0]");
      cut.to = r.Point(ends[1], at + ".capsule[1]");
    }
    const json& clip = r.Member(c, at, "clip");
    // A clip that is not a string, such as 1, equals neither name and ends in the same error.
    if (clip == "Sub") {
      cut.clip = ClipType::Sub;
    } else if (clip == "Add") {
      cut.clip = ClipType::Add;
    } else {
      r.Fail(at + ".clip", "must be \"Sub\" (remove material) or \"Add\" (put it back), got " + Reader::Shown(clip));
    }
    // The total builds up over the cuts, so the message names the range up to this one rather than
    // blaming it alone.
    if (!work.Add(cut)) {
      r.Fail("cuts[0.." + std::to_string(i) + "]",
             "ask for too much work: together they reach more than " + std::to_string(long(L::kMaxCellCuts)) +
                 " cells or clip more than " + std::to_string(long(L::kMaxClippedPoints)) +
                 " outline points (cuts over the same cells cost more and more); use fewer cuts, fewer overlapping "
                 "ones, a smaller tool.segmentCount or fewer, larger cells");
    }
    input.cuts.push_back(cut);
  }
  return input;
}

DigInput ReadDigInput(const std::string& path) {
  // With an error code, a path that does not exist makes is_directory return false instead of
  // throwing a filesystem error, and the failed open below reports it.
  std::error_code ec;
  // A directory opens as a stream but fails on the first read.
  if (std::filesystem::is_directory(path, ec)) throw DigInputError(path + ": is a directory; --in takes a file");
  // Binary mode keeps the bytes as they are on disk, so the byte position in a syntax error
  // matches the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DigInputError(path + ": cannot open the file; check the --in path");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw DigInputError(path + ": cannot read the file; check the --in path");
  return ParseDigInput(text.str(), path);
}
