/*
 * Opens the boot scene with a services manager in it and checks what the analytics and attribution
 * kits were asked to do, through the call lists they keep. Those lists outlast a test, so the
 * fixture resets both kits before each one. The tests cover a single start across scene loads,
 * masked keys in the log, attribution results delivered by name, design event parameters and the
 * refusal of a malformed key.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../framework/GameSceneFixture.h"
#include "engine/Transform.h"
#include "presentation/AnalyticsSdk.h"
#include "presentation/AttributionSdk.h"
#include "presentation/ServicesManager.h"

using crowdig_test::GameSceneTest;
using engine::Json;

namespace {

// Test keys only; the game's own keys live in the authored boot scene.
const std::string kAnalyticsKey = "ABCD1234EFGH5678IJKL";
// The masked form expected below shows the first four characters and the length, 33 here, so
// changing this key means changing that text too.
const std::string kDevKey = "devkey-for-tests-0123456789abcdef";

class ServicesTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    AnalyticsSdk::ResetForNewRun();
    AttributionSdk::ResetForNewRun();
    // Nested, so that keeping it across loads has to lift it to the root.
    boot_["objects"].push_back(
        {{"name", "Holder"},
         {"children", Json::array({{{"name", "Services"},
                                    {"components", Json::array({{{"type", "ServicesManager"},
                                                                 {"devKey", kDevKey},
                                                                 {"appId", "id1234"},
                                                                 {"analyticsKey", kAnalyticsKey}}})}}})}});
  }
  // Returns every copy in the world, so a duplicate shows up that Instance alone would not reveal.
  std::vector<ServicesManager*> All() { return world_->FindObjectsOfType<ServicesManager>(); }
};

// The call lists are compared whole, so order counts: the options come before Start, and InitSDK
// before StartSDK. The parent must be null although the object was nested under Holder, and the
// pointer taken first must still be the only manager after four more loads.
TEST_F(ServicesTest, StartsBothServicesOnceInOrderAndSurvivesEveryLoad) {
  Open(kBootScene);
  Frame();
  ServicesManager* first = ServicesManager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->transform().parent(), nullptr);
  EXPECT_EQ(AnalyticsSdk::Calls(),
            (std::vector<std::string>{"Builder", "WithCrashReporting(true)", "WithLogEnabled(true)", "WithLogLevel(2)",
                                      "WithMessagingEnabled(true)", "Start(ABCD\xE2\x80\xA6(20 chars))"}));
  EXPECT_EQ(AnalyticsSdk::StartedKey(), kAnalyticsKey);
  // The attribution service gets no application id.
  EXPECT_EQ(AttributionSdk::Calls(),
            (std::vector<std::string>{"InitSDK(devk\xE2\x80\xA6(33 chars), <none>)", "StartSDK"}));

  RunFor(1.5f);  // the boot step moves on to the game scene
  ASSERT_EQ(world_->activeSceneIndex(), kGameScene);
  Reload();
  Reload();
  world_->LoadSceneNow(kBootScene);  // brings in a second copy
  Frame();
  Frame();
  ASSERT_EQ(All().size(), 1u);
  EXPECT_EQ(All()[0], first);
  EXPECT_EQ(ServicesManager::Instance(), first);
  EXPECT_EQ(AnalyticsSdk::StartCount(), 1);
  EXPECT_EQ(AttributionSdk::StartCount(), 1);
}

TEST_F(ServicesTest, KeysNeverReachTheLogInTheClear) {
  Open(kBootScene);
  Frame();
  // This check and the next keep the loop below from passing merely because nothing was started or
  // logged.
  ASSERT_EQ(AttributionSdk::StartCount(), 1);
  ASSERT_FALSE(engine::Log::All().empty());
  for (const engine::Log::Entry& e : engine::Log::All()) {
    EXPECT_EQ(e.text.find(kAnalyticsKey), std::string::npos) << e.text;
    EXPECT_EQ(e.text.find(kDevKey), std::string::npos) << e.text;
  }
  EXPECT_TRUE(Logged(engine::LogLevel::Info, "API key ABCD\xE2\x80\xA6(20 chars)"));
}

TEST_F(ServicesTest, AttributionResultsArriveByNameAndAreLogged) {
  Open(kBootScene);
  Frame();
  const struct {
    const char* callback;
    const char* payload;
  } rows[] = {
      {"onConversionDataSuccess", R"({"af_status":"Organic","is_first_launch":true})"},
      {"onConversionDataSuccess", "not json at all"},  // the parser copes
      {"onConversionDataFail", "network unreachable"},
      {"onAppOpenAttribution", R"({"link":"crowdig://open"})"},
      {"onAppOpenAttributionFailure", "timeout"},
  };
  for (const auto& r : rows) {
    const size_t callsBefore = AttributionSdk::Calls().size();
    EXPECT_TRUE(AttributionSdk::Deliver(r.callback, r.payload)) << r.callback;
    EXPECT_TRUE(Logged(engine::LogLevel::Info, std::string("AttributionSdk: ") + r.callback + ": " + r.payload));
    // Only the log call: nothing restarts, nothing is sent.
    ASSERT_EQ(AttributionSdk::Calls().size(), callsBefore + 1);
    EXPECT_EQ(AttributionSdk::Calls().back(), std::string("Log(") + r.callback + ")");
  }
  EXPECT_EQ(AttributionSdk::StartCount(), 1);
  EXPECT_TRUE(engine::Log::Captured().empty());

  // A name the receiver lacks is answered with false and a warning, not an exception.
  EXPECT_FALSE(AttributionSdk::Deliver("onDeepLinking", "{}"));
  EXPECT_TRUE(Logged(engine::LogLevel::Warning, "the receiver has no callback named onDeepLinking"));
}

TEST_F(ServicesTest, DesignEventParametersByStatus) {
  Open(kBootScene);
  Frame();
  const struct {
    const char* status;
    std::map<std::string, std::string> want;
  } rows[] = {
      {"WIN", {{"level", "7"}, {"result", "win"}}},
      {"FAIL", {{"level", "7"}, {"result", "lose"}}},
      {"win", {{"level", "7"}}},  // exact, case-sensitive
      {"START", {{"level", "7"}}},
  };
  const size_t callsBefore = AnalyticsSdk::Calls().size() + AttributionSdk::Calls().size();
  for (const auto& r : rows) {
    ServicesManager::Instance()->LogDesignEvent("7", r.status);
    // Whole maps are compared, so an extra key fails. The lower-case row follows FAIL, so a result
    // left over from the earlier event would show up there.
    EXPECT_EQ(ServicesManager::Instance()->lastDesignEvent(), r.want) << r.status;
  }
  EXPECT_EQ(AnalyticsSdk::Calls().size() + AttributionSdk::Calls().size(), callsBefore) << "nothing is sent";
}

TEST_F(ServicesTest, MalformedAnalyticsKeyIsRefusedWithoutEchoingIt) {
  // Besides the empty key, one is too short at 8 characters and one has the right length of 20 but
  // lower-case letters, so length and case are tested apart.
  for (const std::string& bad : {std::string(""), std::string("ABCD1234"), std::string("abcd1234efgh5678ijkl")}) {
    crowdig_test::SceneComponent(boot_, "Holder/Services", "ServicesManager")["analyticsKey"] = bad;
    try {
      Open(kBootScene);
      // Does not end the test, so the remaining keys are still tried; only the length is printed.
      ADD_FAILURE() << "loaded with key of " << bad.size() << " chars";
    } catch (const engine::SceneLoadError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("ServicesManager on Holder/Services: analyticsKey must be 20 upper-case letters and digits"),
                std::string::npos)
          << what;
      // Searching for an empty string succeeds at position 0 of any text, so the echo check would
      // fail for an empty key.
      if (!bad.empty()) {
        EXPECT_EQ(what.find(bad), std::string::npos) << what;
      }
    }
  }
}

}  // namespace
