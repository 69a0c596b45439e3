#pragma once
// Keys and tokens go to the log only in this masked form: enough to tell two
// keys apart, never enough to reuse one.
#include <string>

class SecretText {
 public:
  // "QH4T…(20 chars)"; short keys show no characters at all.
  static std::string Mask(const std::string& secret) {
    if (secret.empty()) return "<none>";
    const std::string shown = secret.size() >= 12 ? secret.substr(0, 4) : "";
    return shown + "\xE2\x80\xA6(" + std::to_string(secret.size()) + " chars)";
  }
};
