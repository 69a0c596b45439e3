/*
 * Checks synthesized clips by reading their samples, and the mixer by counting voices and looking
 * at its output, without needing audio hardware. Sources start voices in a shared mixer, and time
 * moves only when a test mixes, advances or updates a device. Clips and mixer both run at 1000
 * samples a second in the mixer tests, so one sample is one millisecond.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundSynth.h"

namespace engine::test {
namespace {

// Largest absolute sample from `from` up to but not including `to`, in seconds. The window is cut
// at the clip's end, and an empty one gives 0.
float PeakIn(const AudioClip& c, float from, float to) {
  float peak = 0;
  for (size_t i = static_cast<size_t>(from * c.sampleRate()); i < static_cast<size_t>(to * c.sampleRate()) &&
                                                              i < c.sampleCount(); ++i) {
    peak = std::max(peak, std::abs(c.samples()[i]));
  }
  return peak;
}

TEST(SoundSynthTest, ClipHasTheRequestedLengthAndFollowsItsEnvelope) {
  SynthParams p;
  p.duration = 0.5f;
  p.volume = 1.0f;
  p.attack = 0.1f;
  p.decay = 0.1f;
  p.sustain = 0.5f;
  p.release = 0.1f;
  p.startFrequency = p.endFrequency = 1000;
  const AudioClip clip = SoundSynth::Synthesize("blip", p, 8000);
  EXPECT_EQ(clip.sampleCount(), 4000u);
  EXPECT_FLOAT_EQ(clip.length(), 0.5f);
  // A straight 0.1 s attack has reached only 0.1 after 0.01 s.
  EXPECT_LT(PeakIn(clip, 0, 0.01f), 0.15f) << "attack starts silent";
  EXPECT_NEAR(PeakIn(clip, 0.09f, 0.11f), 1.0f, 0.05f) << "full level at the end of the attack";
  // Decay is over at 0.2 s and release begins at 0.4 s, so this window lies wholly in the sustain.
  EXPECT_NEAR(PeakIn(clip, 0.25f, 0.38f), 0.5f, 0.03f) << "sustain level";
  EXPECT_LT(PeakIn(clip, 0.49f, 0.5f), 0.06f) << "release ends near silence";
}

TEST(SoundSynthTest, SweepRaisesTheFrequency) {
  SynthParams p;
  p.duration = 1.0f;
  // Without these ramps the level stays constant, and the sign changes depend on the tone alone.
  p.attack = p.decay = p.release = 0;
  p.sustain = 1;
  p.startFrequency = 200;
  p.endFrequency = 800;
  const AudioClip clip = SoundSynth::Synthesize("sweep", p, 44100);
  auto crossings = [&](float from, float to) {
    int n = 0;
    // Starts one sample late because each step looks back at the one before.
    for (size_t i = static_cast<size_t>(from * 44100) + 1; i < static_cast<size_t>(to * 44100); ++i) {
      if ((clip.samples()[i - 1] < 0) != (clip.samples()[i] < 0)) ++n;
    }
    return n;
  };
  // Two crossings per period over a tenth of a second.
  EXPECT_NEAR(crossings(0.0f, 0.1f) / 0.2f, 215, 20);
  // A sweep by equal ratios is at 200 * 4^0.95, about 746 Hz, in the middle of this window. The
  // tolerance would also admit a straight-line sweep, at 770 Hz.
  EXPECT_NEAR(crossings(0.9f, 1.0f) / 0.2f, 750, 40);
}

TEST(SoundSynthTest, ReleaseLongerThanTheSoundIsSqueezedNotNegative) {
  SynthParams p;
  p.duration = 0.05f;
  p.release = 1.0f;
  for (float t : {0.0f, 0.01f, 0.049f}) {
    const float e = SoundSynth::Envelope(p, t);
    EXPECT_GE(e, 0.0f);
    EXPECT_LE(e, 1.0f);
  }
  // Past the end of the sound the level is exactly zero, however long the release asked for.
  EXPECT_EQ(SoundSynth::Envelope(p, 0.06f), 0.0f);
}

class MixerTest : public ::testing::Test {
 protected:
  // A constant level makes overlapping voices add up visibly.
  std::shared_ptr<const AudioClip> Clip(float seconds) {
    return std::make_shared<AudioClip>("c", 1000, std::vector<float>(static_cast<size_t>(seconds * 1000), 0.5f));
  }
  AudioMixer mixer{1000};
};

TEST_F(MixerTest, OneShotsOverlapAndPitchShortensThem) {
  AudioSource source(mixer);
  source.PlayOneShot(Clip(1.0f));
  // Applies to the next one-shot only; the voice already started keeps its pitch, or both would be
  // over at the count below.
  source.pitch = 2.0f;
  source.PlayOneShot(Clip(1.0f));
  EXPECT_EQ(mixer.activeVoiceCount(), 2);
  std::vector<float> out(100);
  // Mixing also moves the voices on by 100 samples, which count towards the 0.55 s below.
  mixer.Mix(out.data(), 100);
  EXPECT_NEAR(std::abs(out[10]), 1.0f, 1e-4f) << "both voices sound at once";
  mixer.Advance(450);  // 0.55 s in: the double-pitch copy is over
  EXPECT_EQ(mixer.activeVoiceCount(), 1);
  mixer.Advance(500);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(MixerTest, ListenerPauseHoldsVoicesAndSilencesOutput) {
  AudioSource source(mixer);
  source.PlayOneShot(Clip(0.2f));
  mixer.SetListenerPaused(true);
  // The filler value shows that a paused mixer writes zeros instead of leaving the buffer alone.
  std::vector<float> out(1000, 7.0f);
  mixer.Mix(out.data(), 1000);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
  EXPECT_TRUE(source.isPlaying()) << "paused voices keep their place";
  mixer.SetListenerPaused(false);
  // Had the 1000 paused samples counted, the 200-sample clip would have ended before this.
  mixer.Advance(1000);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(MixerTest, StopEndsOnlyThatSourcesSounds) {
  AudioSource a(mixer), b(mixer);
  a.PlayOneShot(Clip(1));
  a.PlayOneShot(Clip(1));
  b.PlayOneShot(Clip(1));
  // Both sources share one mixer, so stopping has to pick out voices by their source.
  a.Stop();
  EXPECT_FALSE(a.isPlaying());
  EXPECT_TRUE(b.isPlaying());
}

TEST_F(MixerTest, NullDeviceAdvancesWithGameTime) {
  auto device = AudioDevice::OpenNull(mixer);
  ASSERT_TRUE(device->isNull());
  AudioSource source(mixer);
  source.PlayOneShot(Clip(0.5f));
  for (int frame = 0; frame < 20; ++frame) device->Update(1.0f / 60);  // 0.33 s
  EXPECT_TRUE(source.isPlaying());
  for (int frame = 0; frame < 12; ++frame) device->Update(1.0f / 60);  // 0.53 s
  EXPECT_FALSE(source.isPlaying());
}

}  // namespace
}  // namespace engine::test
