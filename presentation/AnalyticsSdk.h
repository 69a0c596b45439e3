#pragma once
// Local stand-in for the analytics service: it keeps the configuration and
// the calls it was given and logs what a real client would send. Nothing
// leaves the device. State is process-wide, like the service's own client.
#include <string>
#include <vector>

class AnalyticsSdk {
 public:
  struct Config {
    bool crashReporting = false;
    bool logEnabled = false;
    int logLevel = 0;  // 2 = verbose
    bool messaging = false;
  };

  // Collects options in the order they are set; Build starts the client.
  class Builder {
   public:
    Builder();
    Builder& WithCrashReporting(bool on);
    Builder& WithLogEnabled(bool on);
    Builder& WithLogLevel(int level);
    Builder& WithMessagingEnabled(bool on);
    // Builds the configuration and starts the client with `apiKey`.
    void Build(const std::string& apiKey);

   private:
    Config config_;
  };

  // Every call in order, e.g. "WithLogLevel(2)", "Start(QH4T…(20 chars))";
  // keys appear masked.
  static const std::vector<std::string>& Calls();
  static int StartCount();
  static const Config& StartedConfig();
  static const std::string& StartedKey();
  // Forgets everything (tests model a fresh run of the app).
  static void ResetForNewRun();
};
