/*
 * Records analytics start-up calls in memory and writes a log line, sending nothing. The Builder's
 * setters collect options in its own config_ and note each call at once; Build copies them into
 * the one shared State, which the static getters read. Options set without a Build show up in
 * Calls but not in StartedConfig.
 */
#include "presentation/AnalyticsSdk.h"

#include "engine/Log.h"
#include "presentation/SecretText.h"

namespace {
struct State {
  std::vector<std::string> calls;
  int starts = 0;
  AnalyticsSdk::Config config;
  std::string key;
};
// Created on first use, so calls from other static initialisers find it ready.
State& S() {
  static State s;
  return s;
}
const char* OnOff(bool on) { return on ? "on" : "off"; }
std::string TrueFalse(bool on) { return on ? "true" : "false"; }
}  // namespace

AnalyticsSdk::Builder::Builder() { S().calls.push_back("Builder"); }

AnalyticsSdk::Builder& AnalyticsSdk::Builder::WithCrashReporting(bool on) {
  config_.crashReporting = on;
  S().calls.push_back("WithCrashReporting(" + TrueFalse(on) + ")");
  return *this;
}
AnalyticsSdk::Builder& AnalyticsSdk::Builder::WithLogEnabled(bool on) {
  config_.logEnabled = on;
  S().calls.push_back("WithLogEnabled(" + TrueFalse(on) + ")");
  return *this;
}
AnalyticsSdk::Builder& AnalyticsSdk::Builder::WithLogLevel(int level) {
  config_.logLevel = level;
  S().calls.push_back("WithLogLevel(" + std::to_string(level) + ")");
  return *this;
}
AnalyticsSdk::Builder& AnalyticsSdk::Builder::WithMessagingEnabled(bool on) {
  config_.messaging = on;
  S().calls.push_back("WithMessagingEnabled(" + TrueFalse(on) + ")");
  return *this;
}

void AnalyticsSdk::Builder::Build(const std::string& apiKey) {
  State& s = S();
  // The call list and the log line get the masked key; the full one is kept for StartedKey. A
  // second Build raises the count and replaces config and key.
  const std::string masked = SecretText::Mask(apiKey);
  s.calls.push_back("Start(" + masked + ")");
  ++s.starts;
  s.config = config_;
  s.key = apiKey;
  engine::Log::Info("AnalyticsSdk: started with API key " + masked + " (crash reports " + OnOff(config_.crashReporting) +
                    ", logging " + OnOff(config_.logEnabled) + ", log level " + std::to_string(config_.logLevel) +
                    ", messaging " + OnOff(config_.messaging) + "); this build sends nothing");
}

const std::vector<std::string>& AnalyticsSdk::Calls() { return S().calls; }
int AnalyticsSdk::StartCount() { return S().starts; }
const AnalyticsSdk::Config& AnalyticsSdk::StartedConfig() { return S().config; }
const std::string& AnalyticsSdk::StartedKey() { return S().key; }
// Overwrites the same object, so references handed out by the getters stay valid and show the
// emptied state.
void AnalyticsSdk::ResetForNewRun() { S() = State{}; }
