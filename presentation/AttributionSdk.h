#pragma once
// Local stand-in for the install-attribution service. It keeps what it was
// given, logs what a real client would send, and hands results back the way
// the real one does: by calling a named callback on its receiver. Nothing
// leaves the device; results arrive only through Deliver (tests, tools).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

class AttributionSdk {
 public:
  // What the service can call back into: a callback looked up by its name.
  class Receiver {
   public:
    virtual ~Receiver() = default;
    // False when the receiver has no callback of that name.
    virtual bool InvokeCallback(const std::string& name, const std::string& payload) = 0;
  };

  // `receiver` is an engine object (its destruction is noticed) that
  // implements Receiver. An empty appId means "none".
  static void InitSDK(const std::string& devKey, const std::string& appId, engine::Object* receiver);
  static void StartSDK();
  // The service's own log line: "AttributionSdk: <label>: <message>".
  static void Log(const std::string& label, const std::string& message);
  // Reads a flat JSON object into text values; anything else gives an empty map.
  static std::map<std::string, std::string> CallbackStringToDictionary(const std::string& text);

  // Calls `callback` on the receiver by name, as the service does when a
  // result comes back. False (and a warning) when there is no live receiver
  // or it has no such callback.
  static bool Deliver(const std::string& callback, const std::string& payload);

  // Every call in order ("InitSDK(<masked key>, <none>)", "StartSDK", ...).
  static const std::vector<std::string>& Calls();
  static int StartCount();
  static const std::string& DevKey();
  static void ResetForNewRun();
};
