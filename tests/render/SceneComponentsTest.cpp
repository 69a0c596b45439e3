// Scene components that run without a GPU: particle emitters and audio sources.
#include <gtest/gtest.h>

#include "engine/Random.h"
#include "engine/Template.h"
#include "engine/World.h"
#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/render/ParticleEmitter.h"

namespace engine::test {
namespace {

void Advance(World& w, float seconds, float dt = 1.0f / 60) {
  for (float t = 0; t < seconds; t += dt) w.Tick(dt);
}

TemplateRef EmitterTemplate(const Json& fields) {
  Json comp = {{"type", "ParticleEmitter"}};
  comp.update(fields);
  return std::make_shared<const Template>("test/puff.json", Json{{"name", "Puff"}, {"components", Json::array({comp})}});
}

TEST(ParticleEmitterTest, OneShotCopiesThatAskToBeDestroyedRemoveThemselves) {
  World w;
  const Json oneShot = {{"looping", false}, {"duration", 0.2}, {"lifetime", 0.3}, {"rate", 0},
                        {"bursts", Json::array({{{"time", 0.05}, {"count", 8}}})}};
  Json keep = oneShot;
  keep["destroyWhenDone"] = false;
  Json done = oneShot;
  done["destroyWhenDone"] = true;
  Json looping = done;
  looping["looping"] = true;
  for (int i = 0; i < 3; ++i) w.Instantiate(EmitterTemplate(done));
  w.Instantiate(EmitterTemplate(keep));
  w.Instantiate(EmitterTemplate(looping));

  w.Tick(0.1f);
  ASSERT_EQ(w.FindObjectsOfType<ParticleEmitter>().size(), 5u);
  for (ParticleEmitter* e : w.FindObjectsOfType<ParticleEmitter>()) EXPECT_GT(e->system().particleCount(), 0u);
  Advance(w, 1.0f);
  const auto left = w.FindObjectsOfType<ParticleEmitter>();
  ASSERT_EQ(left.size(), 2u) << "the three finished copies are gone";
  EXPECT_TRUE(left[1]->IsPlaying()) << "a looping effect is never done";
  EXPECT_FALSE(left[0]->IsPlaying()) << "a finished effect without destroyWhenDone stays, stopped";
}

TEST(ParticleEmitterTest, SameSeedGivesTheSameParticles) {
  auto positions = [] {
    Random::InitState(7);
    World w;
    w.Instantiate(EmitterTemplate({{"shape", "Sphere"}, {"rate", 50}}));
    Advance(w, 0.5f);
    std::vector<float> out;
    for (const Particle& p : w.FindObjectsOfType<ParticleEmitter>()[0]->system().particles())
      out.insert(out.end(), {p.position.x, p.position.y, p.position.z});
    return out;
  };
  const auto a = positions();
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, positions());
}

TEST(ParticleEmitterTest, SceneFieldErrorsNameTheField) {
  World w;
  ReadContext ctx;
  ParticleBurst b;
  EXPECT_THROW(Codec<ParticleBurst>::Read(Json{{"time", 0}, {"count", -1}}, b, ctx), FieldError);
  EXPECT_THROW(Codec<ParticleBurst>::Read(Json(3), b, ctx), FieldError);
  EXPECT_THROW(w.Instantiate(EmitterTemplate({{"shape", "Cone"}})), SceneLoadError);
}

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioService::Get().CloseOutput();  // the null device, whatever ran before
    AudioService::Get().SetListenerPaused(false);
    AudioService::Get().SetSuspended(false);
  }
  void TearDown() override { SetUp(); }
  AudioSourceComponent* AddSource() {
    auto* s = w.CreateObject("Speaker")->AddComponent<AudioSourceComponent>();
    SynthParams p;
    p.duration = 0.3f;
    s->clip = AudioService::Get().Clip(p);
    return s;
  }
  World w;
};

TEST_F(AudioSourceTest, NullDeviceTracksPlayingAndTheListenerPause) {
  AudioSourceComponent* s = AddSource();
  s->Play();
  Advance(w, 0.1f);
  EXPECT_TRUE(s->isPlaying());
  AudioService::Get().SetListenerPaused(true);
  Advance(w, 1.0f);
  EXPECT_TRUE(s->isPlaying()) << "a paused listener holds the sound where it is";
  AudioService::Get().SetListenerPaused(false);
  Advance(w, 0.3f);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, ResumingFromTheBackgroundKeepsTheGamesMute) {
  AudioService& a = AudioService::Get();
  a.SetListenerPaused(true);
  a.SetSuspended(true);
  a.SetSuspended(false);
  EXPECT_TRUE(a.mixer().listenerPaused());
  EXPECT_TRUE(a.listenerPaused());
  a.SetListenerPaused(false);
  a.SetSuspended(true);
  EXPECT_TRUE(a.mixer().listenerPaused()) << "in the background nothing plays";
  EXPECT_FALSE(a.listenerPaused()) << "the game's own flag is unchanged";
}

TEST_F(AudioSourceTest, StopAndHidingEndEveryOneShot) {
  AudioSourceComponent* s = AddSource();
  s->PlayOneShot(s->clip);
  s->PlayOneShot(s->clip, 0.5f);
  EXPECT_EQ(AudioService::Get().mixer().activeVoiceCount(), 2);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  s->gameObject().SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  s->PlayOneShot(nullptr);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, ClipFieldIsARecipeSharedBetweenEqualOnes) {
  ReadContext ctx;
  WriteContext wctx;
  AudioClipRef a, b, none = AudioService::Get().Clip({});
  const Json recipe = {{"waveform", "Square"}, {"startFrequency", 660}, {"endFrequency", 990}, {"duration", 0.2}};
  Codec<AudioClipRef>::Read(recipe, a, ctx);
  Codec<AudioClipRef>::Read(recipe, b, ctx);
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_NEAR(a->length(), 0.2f, 0.01f);
  EXPECT_EQ(Codec<AudioClipRef>::Write(a, wctx)["waveform"], "Square");
  Codec<AudioClipRef>::Read(Json(nullptr), none, ctx);
  EXPECT_FALSE(none);
  for (const Json& bad : {Json{{"duration", 0}}, Json{{"startFrequency", -5}}, Json{{"waveform", "Organ"}}, Json("beep")})
    EXPECT_THROW(Codec<AudioClipRef>::Read(bad, a, ctx), FieldError) << bad.dump();
}

}  // namespace
}  // namespace engine::test
