/*
 * Holds one finished sound behind read-only access: the constructor moves the name and samples in,
 * and the accessors return references that last only as long as the clip.
 */
#pragma once
// Mono PCM samples in [-1, 1] at a sample rate.
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  AudioClip() = default;
  AudioClip(std::string name, int sampleRate, std::vector<float> samples)
      : name_(std::move(name)), sampleRate_(sampleRate), samples_(std::move(samples)) {}

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  const std::vector<float>& samples() const { return samples_; }
  size_t sampleCount() const { return samples_.size(); }
  // In seconds: 22050 samples at 44100 Hz give 0.5. A rate of zero or less gives 0 instead of a
  // division by zero.
  float length() const { return sampleRate_ > 0 ? static_cast<float>(samples_.size()) / sampleRate_ : 0.0f; }

 private:
  std::string name_;
  int sampleRate_ = 44100;
  std::vector<float> samples_;
};

}  // namespace engine
