/*
 * Records calls in one process-wide state and passes results to the registered receiver by
 * callback name. InitSDK has to come before Deliver, since it sets the receiver; StartSDK only
 * counts and logs, and does not check that InitSDK ran.
 */
#include "presentation/AttributionSdk.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "presentation/SecretText.h"

namespace {
struct State {
  std::vector<std::string> calls;
  int starts = 0;
  std::string devKey;
  std::string appId;
  engine::Object* receiver = nullptr;
  std::weak_ptr<void> receiverLife;
};
// Built on first use, so it exists whenever a static method asks for it.
State& S() {
  static State s;
  return s;
}
std::string OrNone(const std::string& s) { return s.empty() ? "<none>" : s; }
}  // namespace

void AttributionSdk::InitSDK(const std::string& devKey, const std::string& appId, engine::Object* receiver) {
  State& s = S();
  s.devKey = devKey;
  s.appId = appId;
  s.receiver = receiver;
  s.receiverLife = receiver ? receiver->LifeToken() : std::weak_ptr<void>();
  // The call list and the log get the masked key; the state keeps the full one, which DevKey
  // returns.
  const std::string masked = SecretText::Mask(devKey);
  s.calls.push_back("InitSDK(" + masked + ", " + OrNone(appId) + ")");
  engine::Log::Info("AttributionSdk: initialised with dev key " + masked + ", app id " + OrNone(appId));
}

void AttributionSdk::StartSDK() {
  State& s = S();
  s.calls.push_back("StartSDK");
  ++s.starts;
  engine::Log::Info("AttributionSdk: started; would request the install's conversion data (this build sends nothing)");
}

// The call list keeps only the label; the message goes to the log alone.
void AttributionSdk::Log(const std::string& label, const std::string& message) {
  S().calls.push_back("Log(" + label + ")");
  engine::Log::Info("AttributionSdk: " + label + ": " + message);
}

std::map<std::string, std::string> AttributionSdk::CallbackStringToDictionary(const std::string& text) {
  std::map<std::string, std::string> out;
  // With exceptions turned off, malformed text yields a discarded value, which is not an object
  // and so ends in the empty map.
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return out;
  // Text is stored without its quotes, other values as JSON: {"a": "x", "b": 1, "c": null} gives
  // x, 1 and null as text.
  for (const auto& [k, v] : j.items()) out[k] = v.is_string() ? v.get<std::string>() : v.dump();
  return out;
}

bool AttributionSdk::Deliver(const std::string& callback, const std::string& payload) {
  State& s = S();
  auto* receiver = dynamic_cast<Receiver*>(s.receiver);
  if (!receiver || s.receiverLife.expired()) {
    engine::Log::Warning("AttributionSdk: no live receiver for " + callback + "; call InitSDK with one first");
    return false;
  }
  if (!receiver->InvokeCallback(callback, payload)) {
    engine::Log::Warning("AttributionSdk: the receiver has no callback named " + callback);
    return false;
  }
  return true;
}

const std::vector<std::string>& AttributionSdk::Calls() { return S().calls; }
int AttributionSdk::StartCount() { return S().starts; }
const std::string& AttributionSdk::DevKey() { return S().devKey; }
// Drops the receiver too, so Deliver fails until the next InitSDK.
void AttributionSdk::ResetForNewRun() { S() = State{}; }
