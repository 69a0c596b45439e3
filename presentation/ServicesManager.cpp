/*
 * Keeps one instance alive across scene loads and starts the analytics and attribution services
 * from it. Awake decides which instance survives, and Start then acts only in that one.
 * Attribution results come back through InvokeCallback, which finds the handler by name in a fixed
 * table. Level events go no further than a map held in memory.
 */
#include "presentation/ServicesManager.h"

#include <cctype>

#include "engine/FieldCodecs.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "presentation/AnalyticsSdk.h"

void ServicesManager::Reflect(engine::Fields<ServicesManager>& f) {
  f.Field("devKey", &ServicesManager::devKey)
      .Field("appId", &ServicesManager::appId)
      .Field("analyticsKey", &ServicesManager::analyticsKey);
}

namespace {
constexpr int kVerboseLogLevel = 2;
using Callback = void (ServicesManager::*)(const std::string&);
// The table is built on the first call and shared afterwards. It is returned by reference, so
// find() and end() in InvokeCallback refer to the same map, as comparing iterators requires.
const std::map<std::string, Callback>& Callbacks() {
  static const std::map<std::string, Callback> table = {
      {"onConversionDataSuccess", &ServicesManager::onConversionDataSuccess},
      {"onConversionDataFail", &ServicesManager::onConversionDataFail},
      {"onAppOpenAttribution", &ServicesManager::onAppOpenAttribution},
      {"onAppOpenAttributionFailure", &ServicesManager::onAppOpenAttributionFailure},
  };
  return table;
}
}  // namespace

ServicesManager* ServicesManager::Instance() {
  if (!_Instance) _Instance = engine::FindObjectOfType<ServicesManager>();
  return _Instance.get();
}

void ServicesManager::Awake() {
  ServicesManager* live = _Instance.get();
  // Instance() may have found this very object before its Awake ran, so a live reference alone
  // does not make it a duplicate; it must also be a different object.
  if (live && live != this) {
    // The survivor from an earlier load already runs the services.
    engine::Destroy(&gameObject());
    // Leaving here keeps the duplicate from being preserved across loads or replacing the survivor
    // in _Instance.
    return;
  }
  // Only a root object can be kept across loads.
  transform().SetParent(nullptr, true);
  engine::world().DontDestroyOnLoad(&gameObject());
  _Instance = this;
}

void ServicesManager::OnEnable() {
  // The engine has no scene-loaded notification to subscribe to; the flag
  // keeps the enable/disable pairing the hook would have.
  sceneHookOn_ = true;
}

void ServicesManager::OnDisable() { sceneHookOn_ = false; }

void ServicesManager::OnSceneLoaded(int /*sceneIndex*/) {}

void ServicesManager::Start() {
  if (_Instance.get() != this) return;  // a copy on its way out
  AnalyticsSdk::Builder()
      .WithCrashReporting(true)
      .WithLogEnabled(true)
      .WithLogLevel(kVerboseLogLevel)
      .WithMessagingEnabled(true)
      .Build(analyticsKey);
  // Passes this object as the receiver before the service starts. Awake has kept it across loads,
  // so a scene change does not leave the service with a dead receiver.
  AttributionSdk::InitSDK(devKey, "", this);
  AttributionSdk::StartSDK();
}

// Level "3" with "WIN" gives level=3 and result=win. The match is exact, so any other status
// leaves "result" out, and each call replaces the previous set whole.
void ServicesManager::LogDesignEvent(const std::string& level, const std::string& status) {
  std::map<std::string, std::string> p;
  p["level"] = level;
  if (status == "FAIL") p["result"] = "lose";
  if (status == "WIN") p["result"] = "win";
  // Event names a sender would use: "level_start", "level_finish". Nothing sends yet.
  lastDesignEvent_ = std::move(p);
}

void ServicesManager::LogExternalEvent(const std::string& /*message*/,
                                       const std::map<std::string, std::string>& /*p*/) {}

void ServicesManager::onConversionDataSuccess(const std::string& conversionData) {
  AttributionSdk::Log("onConversionDataSuccess", conversionData);
  (void)AttributionSdk::CallbackStringToDictionary(conversionData);
}

void ServicesManager::onConversionDataFail(const std::string& error) {
  AttributionSdk::Log("onConversionDataFail", error);
}

void ServicesManager::onAppOpenAttribution(const std::string& attributionData) {
  AttributionSdk::Log("onAppOpenAttribution", attributionData);
  (void)AttributionSdk::CallbackStringToDictionary(attributionData);
}

void ServicesManager::onAppOpenAttributionFailure(const std::string& error) {
  AttributionSdk::Log("onAppOpenAttributionFailure", error);
}

// Returns false for a name not in the table, without calling anything. True means only that a
// handler ran, and says nothing about the payload. A new callback needs a table entry as well as a
// method.
bool ServicesManager::InvokeCallback(const std::string& name, const std::string& payload) {
  const auto it = Callbacks().find(name);
  if (it == Callbacks().end()) return false;
  (this->*(it->second))(payload);
  return true;
}

void ServicesManager::CollectSceneProblems(std::vector<std::string>& problems) const {
  const std::string where = "ServicesManager on " + gameObject().Path() + ": ";
  // Length and characters are checked separately, so a key with one lower-case letter is reported
  // even though the message gives its length as 20. An empty key fails on length. Only
  // analyticsKey is checked, not devKey or appId.
  bool wellFormed = analyticsKey.size() == 20;
  // The casts matter: passing a negative char to isupper or isdigit is undefined behaviour.
  for (const char ch : analyticsKey)
    if (!std::isupper(static_cast<unsigned char>(ch)) && !std::isdigit(static_cast<unsigned char>(ch)))
      wellFormed = false;
  // The value itself is a secret: say what is wrong, never what it is.
  if (!wellFormed)
    problems.push_back(where + "analyticsKey must be 20 upper-case letters and digits (it has " +
                       std::to_string(analyticsKey.size()) + " characters); set the key of the analytics account");
}
