#pragma once
// Starts the analytics and install-attribution services on its first frame.
// It lives from the boot scene to the end of the app, so the services start
// once per run; a copy brought in by a later scene load removes itself.
// The keys are scene settings: they never sit in code and reach the log only
// masked.
#include <map>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflect.h"
#include "presentation/AttributionSdk.h"

class ServicesManager : public engine::Component, public AttributionSdk::Receiver {
 public:
  static inline engine::Ref<ServicesManager> _Instance;
  std::string devKey;        // attribution developer key (scene)
  std::string appId;         // kept for the scene; start-up passes none
  std::string analyticsKey;  // analytics API key (scene): 20 upper-case letters and digits

  static void Reflect(engine::Fields<ServicesManager>& f);

  // The registered instance, found again once the one it remembers is gone.
  static ServicesManager* Instance();

  // Level event parameters; assembled only, nothing sends them.
  void LogDesignEvent(const std::string& level, const std::string& status);
  // The parameters the last LogDesignEvent assembled ("level", maybe "result").
  const std::map<std::string, std::string>& lastDesignEvent() const { return lastDesignEvent_; }

  // Attribution results; the service calls these by name.
  void onConversionDataSuccess(const std::string& conversionData);
  void onConversionDataFail(const std::string& error);
  void onAppOpenAttribution(const std::string& attributionData);
  void onAppOpenAttributionFailure(const std::string& error);
  bool InvokeCallback(const std::string& name, const std::string& payload) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void CollectSceneProblems(std::vector<std::string>& problems) const override;

 private:
  // Hook for a further analytics service; nothing calls it yet.
  void LogExternalEvent(const std::string& message, const std::map<std::string, std::string>& p);
  // Scene-load hook; there is nothing to redo on a load.
  void OnSceneLoaded(int sceneIndex);

  bool sceneHookOn_ = false;
  std::map<std::string, std::string> lastDesignEvent_;
};
