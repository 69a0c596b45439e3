// The crowdig-dig input reader: every member is bounded, and anything beyond
// a bound is refused with the file and the member named, never an abort, an
// overflowing cast or a run that takes minutes and gigabytes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tools/dig/DigInput.h"

namespace {

using nlohmann::json;

// A small job that is valid as it stands. A refusal test changes one place in it, so the message
// can be tied to that change.
json Job() {
  return json::parse(R"({
    "trunk": {"position": [0, 0, 10], "blockSize": 0.5, "resolutionX": 10, "resolutionY": 10, "depth": 1},
    "tool": {"diameter": 1.2, "segmentCount": 10},
    "cuts": [{"circle": [1, 1], "clip": "Sub"}]})");
}

// The parentheses around n and cut matter: they select the vector constructor that repeats one cut
// n times, where braces would make a two-element list.
json Cuts(size_t n, const json& cut) { return json(std::vector<json>(n, cut)); }

// Turns the outcome of a parse into text that the table can compare. An exception of another type
// is marked as such, and a job that parses returns "accepted", which matches no expected message.
std::string Reason(const std::string& text) {
  try {
    ParseDigInput(text, "job.json");
  } catch (const DigInputError& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("not a DigInputError: ") + e.what();
  }
  return "accepted";
}

// Most rows break one member's own range, but some break a combined rule. The huge trunk has a
// block size of 100 and a resolution of 101, both allowed alone, yet 100 x 101 = 10100 exceeds
// 10000.
TEST(DigInput, RefusesWhatIsBeyondTheLimitsNamingTheMember) {
  // The input comes from one of three places: a value put into the valid job, a complete text, or
  // the words "wide" and "pile", which stand for jobs built in the loop.
  struct Case {
    const char* what;
    const char* pointer;  // where `value` goes into the job; empty: `text` is the whole file
    json value;
    std::string text;
    const char* expected;
  } cases[] = {
      {"a number beyond double range", "", {}, R"({"trunk": 1e400})", "job.json: is not valid JSON ("},
      {"a cut point beyond double range", "", {}, R"({"cuts": [{"circle": [1e400, 0]}]})", "job.json: is not valid JSON ("},
      {"a tiny block size", "/trunk/blockSize", 1e-300, "", "job.json: trunk.blockSize is 1e-300, below the smallest 0.01"},
      {"a micro block size", "/trunk/blockSize", 1e-6, "", "job.json: trunk.blockSize is 1e-06, below the smallest 0.01"},
      {"a circle far off", "/cuts/0/circle", json::array({1e6, 1e6}), "", "job.json: cuts[0].circle[0] is 1000000.0, outside -10000 to 10000"},
      {"a capsule end far off", "/cuts/0", {{"capsule", {{0, 0}, {0, -2e4}}}, {"clip", "Sub"}}, "",
       "job.json: cuts[0].capsule[1][1] is -20000.0, outside -10000 to 10000"},
      {"a trunk far off", "/trunk/position/2", 1e5, "", "job.json: trunk.position[2] is 100000.0, outside -10000 to 10000"},
      {"2000 cells a side", "/trunk/resolutionX", 2000, "", "job.json: trunk.resolutionX is 2000, outside 0 to 256"},
      {"2^64 - 1 cells a side", "/trunk/resolutionY", 18446744073709551615ull, "",
       "job.json: trunk.resolutionY is 18446744073709551615, outside 0 to 256"},
      {"a negative resolution", "/trunk/resolutionX", -3, "", "job.json: trunk.resolutionX is -3, outside 0 to 256"},
      {"a fractional resolution", "/trunk/resolutionX", 2.5, "", "job.json: trunk.resolutionX must be a whole number"},
      {"a deep trunk", "/trunk/depth", 1e4, "", "job.json: trunk.depth is 10000.0, outside 0 to 100"},
      {"a huge trunk", "/trunk", {{"position", {0, 0, 0}}, {"blockSize", 100}, {"resolutionX", 1}, {"resolutionY", 101}, {"depth", 1}},
       "", "job.json: trunk.blockSize times the resolution exceeds 10000"},
      {"a vanishing tool", "/tool/diameter", 1e-9, "", "job.json: tool.diameter is 1e-09, below the smallest 0.01"},
      {"a huge tool", "/tool/diameter", 1e3, "", "job.json: tool.diameter is 1000.0, outside 0 to 100"},
      {"no segments", "/tool/segmentCount", 0, "", "job.json: tool.segmentCount is 0, outside 3 to 256"},
      {"1000 segments", "/tool/segmentCount", 1000, "", "job.json: tool.segmentCount is 1000, outside 3 to 256"},
      {"a far touch move distance", "/tool/touchMoveDistance", 1e5, "", "job.json: tool.touchMoveDistance is 100000.0, outside 0 to 100"},
      {"100000 cuts", "/cuts", Cuts(100000, {{"circle", {1, 1}}, {"clip", "Sub"}}), "",
       "job.json: cuts holds 100000 cuts, more than 10000"},
      {"wide cuts over many cells", "", {}, "wide", "job.json: cuts[0..35] ask for too much work"},
      {"fine cuts piling up in one cell", "", {}, "pile", "job.json: cuts[0..479] ask for too much work"},
      {"a misspelt member", "/trunk/blocksize", 0.5, "", "job.json: trunk.\"blocksize\" is not a member here"},
      {"a bad clip", "/cuts/0/clip", "Cut", "", "job.json: cuts[0].clip must be \"Sub\""},
      {"deep nesting", "", {}, R"({"cuts": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
       "job.json: nests arrays and objects deeper than 8 levels"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = c.text;
    if (*c.pointer) {
      json job = Job();
      // Assigning through a JSON pointer replaces a member that exists and adds one that does not.
      // The rows for touchMoveDistance and the misspelt blocksize depend on the adding.
      job[json::json_pointer(c.pointer)] = c.value;
      // The parser takes text, so the job is serialised again. This is why the double 1e5 shows up
      // as 100000.0 in an expected message while the integer 2000 has no decimal point.
      text = job.dump();
    } else if (text == "wide") {
      // 200 x 200 cells of 0.05 and 5000 cuts of diameter 5, each reaching
      // some 10000 cells.
      json job = Job();
      // Each member here is within its own limit, so just the check on total work can refuse the
      // job. A diameter of 5 over cells of 0.05 spans 100 cells each way, hence the 10000 cells
      // per cut.
      job["trunk"]["blockSize"] = 0.05;
      job["trunk"]["resolutionX"] = job["trunk"]["resolutionY"] = 200;
      job["tool"]["diameter"] = 5;
      job["cuts"] = Cuts(5000, {{"circle", {5, 5}}, {"clip", "Sub"}});
      text = job.dump();
    } else if (text == "pile") {
      // One cell of 10 and 1250 fine cuts into it: each adds its 256 points
      // to the one outline (over a minute to dig).
      json job = Job();
      // The opposite extreme to the wide job: a single cell, where counting touched cells would
      // make each cut look cheap. The refusal must come from the points that pile up, 480 x 256 =
      // 122880 of them by cuts[0..479].
      job["trunk"]["blockSize"] = 10;
      job["trunk"]["resolutionX"] = job["trunk"]["resolutionY"] = 1;
      job["tool"] = {{"diameter", 0.3}, {"segmentCount", 256}};
      job["cuts"] = Cuts(1250, {{"circle", {5, 5}}, {"clip", "Sub"}});
      text = job.dump();
    }
    const std::string reason = Reason(text);
    // The message is searched for the expected part, so it may continue after it. Cutting it to
    // 300 characters keeps a failure readable.
    EXPECT_NE(reason.find(c.expected), std::string::npos) << "got " << reason.substr(0, 300);
    // Matters most for the nesting row, whose input holds 200000 brackets: the refusal must not
    // carry the input along with it.
    EXPECT_LT(reason.size(), 400u) << "the message quotes too much";
  }
}

// The bounds are inclusive: values exactly on them must parse, so a check changed from "less than"
// to "less or equal" shows up here.
TEST(DigInput, TakesTheLimitsThemselves) {
  json job = Job();
  // A resolutionY of 0 is allowed and leaves the trunk without cells. The 10000 long cuts below
  // therefore have nothing to dig, which lets the cut count reach its limit without being refused
  // for too much work.
  job["trunk"] = {{"position", {-1e4, 1e4, 0}}, {"blockSize", 0.01}, {"resolutionX", 256}, {"resolutionY", 0}, {"depth", 100}};
  job["tool"] = {{"diameter", 100}, {"segmentCount", 256}, {"touchMoveDistance", 100}};
  job["cuts"] = Cuts(10000, {{"capsule", {{-1e4, 1e4}, {1e4, -1e4}}}, {"clip", "Add"}});
  const DigInput in = ParseDigInput(job.dump(), "job.json");
  EXPECT_EQ(in.resolutionX, 256);
  EXPECT_EQ(in.segmentCount, 256);
  EXPECT_EQ(in.cuts.size(), 10000u);
  // Cuts of both shapes share one list, and this flag tells a capsule from a circle.
  EXPECT_TRUE(in.cuts[0].capsule);
}

}  // namespace
