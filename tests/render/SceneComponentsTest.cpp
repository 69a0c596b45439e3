// Scene components that run without a GPU: particle emitters and audio sources.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "engine/Random.h"
#include "engine/Template.h"
#include "engine/World.h"
#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/render/ParticleEmitter.h"

namespace engine::test {
namespace {

// Takes whole steps until the summed time reaches seconds, so it can run past by up to one step:
// 0.25 s with dt 0.1 takes three steps and ends at 0.3 s.
void Advance(World& w, float seconds, float dt = 1.0f / 60) {
  for (float t = 0; t < seconds; t += dt) w.Tick(dt);
}

TemplateRef EmitterTemplate(const Json& fields) {
  Json comp = {{"type", "ParticleEmitter"}};
  // The given fields are laid over the type entry, so a test names just what it changes and the
  // emitter's defaults cover the rest.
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
  // Copied from done, so it asks to be destroyed as well; it must survive because it loops.
  Json looping = done;
  looping["looping"] = true;
  for (int i = 0; i < 3; ++i) w.Instantiate(EmitterTemplate(done));
  w.Instantiate(EmitterTemplate(keep));
  w.Instantiate(EmitterTemplate(looping));

  // One step of 0.1 s passes the burst at 0.05 s and stays under the 0.3 s lifetime, so each
  // emitter has particles to show.
  w.Tick(0.1f);
  ASSERT_EQ(w.FindObjectsOfType<ParticleEmitter>().size(), 5u);
  for (ParticleEmitter* e : w.FindObjectsOfType<ParticleEmitter>()) EXPECT_GT(e->system().particleCount(), 0u);
  Advance(w, 1.0f);
  const auto left = w.FindObjectsOfType<ParticleEmitter>();
  ASSERT_EQ(left.size(), 2u) << "the three finished copies are gone";
  // The indices rely on emitters being listed in the order they were made: keep first, then
  // looping.
  EXPECT_TRUE(left[1]->IsPlaying()) << "a looping effect is never done";
  EXPECT_FALSE(left[0]->IsPlaying()) << "a finished effect without destroyWhenDone stays, stopped";
}

TEST(ParticleEmitterTest, SameSeedGivesTheSameParticles) {
  auto positions = [] {
    // Restarts the shared random stream. Without it the second call would carry on where the first
    // stopped and give other positions.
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
  // Two empty lists would compare equal and prove nothing.
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, positions());
}

TEST(ParticleEmitterTest, SceneFieldErrorsNameTheField) {
  World w;
  ReadContext ctx;
  ParticleBurst b;
  // A negative count and a value that is not an object fail in the codec as FieldError. The
  // unknown shape below goes through Instantiate, which reports it as SceneLoadError.
  EXPECT_THROW(Codec<ParticleBurst>::Read(Json{{"time", 0}, {"count", -1}}, b, ctx), FieldError);
  EXPECT_THROW(Codec<ParticleBurst>::Read(Json(3), b, ctx), FieldError);
  EXPECT_THROW(w.Instantiate(EmitterTemplate({{"shape", "Cone"}})), SceneLoadError);
}

// Runs `fire(frame)` from its Update; made first, so it updates before any
// effect made later, as the leader does.
struct Firer : Component {
  // Has to be set before the first Tick, since calling an empty std::function throws.
  std::function<void(long long)> fire;
  void Update() override { fire(Time::frameCount()); }
};

// Joins the particles emitter by emitter, in the order the world lists them. The pooled comparison
// goes by index, so it depends on this order matching the order of the bursts.
std::vector<Particle> AllParticles(const World& w) {
  std::vector<Particle> out;
  for (ParticleEmitter* e : w.FindObjectsOfType<ParticleEmitter>())
    out.insert(out.end(), e->system().particles().begin(), e->system().particles().end());
  return out;
}

// The spawn and despawn puffs of a whole crowd go through one emitter; each
// burst must be what a copy of the effect placed there would have shown.
TEST(ParticleEmitterTest, PooledBurstsMatchCopiesPlacedThereInOneObject) {
  // Two bursts at time 0 ask for 10 + 6 = 16 particles, which maxParticles cuts to 12. A pool must
  // apply that limit to each burst, not to its total, or later bursts would come out short.
  const TemplateRef puff = EmitterTemplate(
      {{"looping", false}, {"duration", 0.3}, {"lifetime", 0.45}, {"startSpeed", 2.5}, {"gravity", -2},
       {"shape", "Sphere"}, {"radius", 0.2}, {"endAlpha", 0}, {"endSizeFactor", 2}, {"rate", 0},
       {"bursts", Json::array({{{"time", 0}, {"count", 10}}, {{"time", 0}, {"count", 6}}})},
       {"maxParticles", 12}, {"destroyWhenDone", true}});
  struct Shot {
    long long frame;  // 0: by hand, before the first frame
    Vector3 at;
    Vector3 euler;
  };
  // The two shots in frame 3 put two bursts into one step, and one of them has its own rotation.
  // The shot in frame 10 arrives while the first is still alive, 0.45 s being about 27 frames, so
  // the pool has to keep bursts of different ages apart.
  const std::vector<Shot> shots = {{0, {1, 0, 2}, {-90, 0, 0}},
                                   {3, {-4, 1, 0}, {-90, 0, 0}},
                                   {3, {0, 0, 9}, {0, 45, 0}},
                                   {10, {2, 2, 2}, {-90, 0, 0}}};
  // Every frame's particles, until the copies are all gone; the pooled run
  // also checks that it never makes an object.
  auto run = [&](bool pooled) {
    // Both runs start from the same seed, so they match just when a pooled burst draws its random
    // numbers in the same order as a fresh copy.
    Random::InitState(7);
    World w;
    Firer* firer = w.CreateObject("Firer")->AddComponent<Firer>();
    // Made before roots is counted, so the pool itself is part of the baseline. Its template sets
    // destroyWhenDone, yet the pool must outlive its bursts.
    ParticleEmitter* pool = pooled ? ParticleEmitter::InstantiateBurstPool(puff) : nullptr;
    auto fire = [&](const Shot& s) {
      if (pool) return pool->EmitBurstAt(s.at, QuaternionFromEuler(s.euler));
      GameObject* place = w.CreateObject("Place");
      place->transform().SetPosition(s.at);
      place->transform().SetRotation(QuaternionFromEuler(s.euler));
      w.Instantiate(puff, &place->transform());
    };
    firer->fire = [&](long long f) {
      // The shot marked 0 is fired by hand below, and the test for f > 0 keeps it from being fired
      // again here.
      for (const Shot& s : shots)
        if (s.frame == f && f > 0) fire(s);
    };
    const size_t roots = w.roots().size();
    if (pool) {
      EXPECT_EQ(pool->system().particleCount(), 0u) << "the pool fires nothing of its own";
    }
    fire(shots[0]);
    if (pool) {
      EXPECT_EQ(pool->system().particleCount(), 12u) << "one copy's bursts, within its maxParticles";
    }
    // Entry 0 is the state before any Tick, so entry n holds the particles after n steps.
    std::vector<std::vector<Particle>> frames{AllParticles(w)};
    // The copies end when their last emitter has destroyed itself, the pool when its last particle
    // dies, because its emitter stays. The limit of 600 stops a run that would never finish.
    while (frames.size() < 600 && (pooled ? !frames.back().empty() : !w.FindObjectsOfType<ParticleEmitter>().empty())) {
      w.Tick(1.0f / 60);
      frames.push_back(AllParticles(w));
      if (!pool) continue;
      EXPECT_EQ(w.FindObjectsOfType<ParticleEmitter>().size(), 1u) << "frame " << frames.size();
      EXPECT_EQ(w.roots().size(), roots) << "no objects per burst";
    }
    if (pool) {
      // Done and empty, the pool stays for the next burst.
      w.Tick(1.0f / 60);
      EXPECT_EQ(w.FindObjectsOfType<ParticleEmitter>().size(), 1u);
      // Fires once more after everything has died, to show that an emptied pool works again.
      fire(shots[1]);
      EXPECT_EQ(pool->system().particleCount(), 12u);
    }
    return frames;
  };
  const auto want = run(false), got = run(true);
  ASSERT_LT(want.size(), 600u) << "the copies never finished";
  // Makes sure the run is long enough for the index 5 used next, where three shots of 12 particles
  // are alive.
  ASSERT_GT(want.size(), 20u);
  EXPECT_EQ(want[5].size(), 36u) << "three copies alive";
  ASSERT_EQ(got.size(), want.size()) << "the pooled bursts end with the last copy";
  for (size_t f = 0; f < want.size(); ++f) {
    ASSERT_EQ(got[f].size(), want[f].size()) << "frame " << f;
    for (size_t i = 0; i < want[f].size(); ++i) {
      const Particle &g = got[f][i], &c = want[f][i];
      // Positions get a small tolerance because placing a burst in the pool may round differently
      // from moving a copy's own transform. Ages, sizes and alpha must agree to within a few float
      // steps.
      EXPECT_LT(glm::distance(g.position, c.position), 1e-4f) << "frame " << f << " #" << i;
      EXPECT_FLOAT_EQ(g.age, c.age) << "frame " << f << " #" << i;
      EXPECT_FLOAT_EQ(g.size, c.size) << "frame " << f << " #" << i;
      EXPECT_FLOAT_EQ(g.color.a, c.color.a) << "frame " << f << " #" << i;
      EXPECT_EQ(g.color.r, c.color.r);
    }
  }
}

TEST(ParticleEmitterTest, BurstPoolNeedsAnEffectTemplate) {
  World w;
  EXPECT_THROW(ParticleEmitter::InstantiateBurstPool(nullptr), std::invalid_argument);
  const TemplateRef empty = std::make_shared<const Template>("test/empty.json", Json{{"name", "Empty"}});
  // Caught by hand rather than with EXPECT_THROW, because the message has to name the template.
  try {
    ParticleEmitter::InstantiateBurstPool(empty);
    ADD_FAILURE() << "a template without an emitter made a pool";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("test/empty.json"), std::string::npos) << e.what();
  }
  w.Tick(0.02f);
  EXPECT_TRUE(w.roots().empty()) << "a failed pool leaves nothing behind";
}

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The service is one object shared by the whole test program, so output and both pause flags
    // are reset before each test. TearDown does the same for whatever runs next.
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
  // One second is longer than the 0.3 s clip, so the sound can still be playing just because the
  // pause holds it at about 0.1 s. The 0.3 s after the pause takes it past its end.
  Advance(w, 1.0f);
  EXPECT_TRUE(s->isPlaying()) << "a paused listener holds the sound where it is";
  AudioService::Get().SetListenerPaused(false);
  Advance(w, 0.3f);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, ResumingFromTheBackgroundKeepsTheGamesMute) {
  AudioService& a = AudioService::Get();
  // Two separate reasons can silence the mixer, the game's flag and suspension, and either is
  // enough. Ending the suspension must leave the game's pause in force, and the second half checks
  // that suspending does not write to the game's flag.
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
  // One-shots from a single source overlap, each with a voice of its own, so Stop has to end both.
  EXPECT_EQ(AudioService::Get().mixer().activeVoiceCount(), 2);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  // Started again so that hiding the object has a sound to end.
  s->Play();
  s->gameObject().SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  // A null clip is accepted and starts nothing.
  s->PlayOneShot(nullptr);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, ClipFieldIsARecipeSharedBetweenEqualOnes) {
  ReadContext ctx;
  WriteContext wctx;
  // none starts out holding a clip, so finding it empty later proves that reading null clears the
  // field.
  AudioClipRef a, b, none = AudioService::Get().Clip({});
  const Json recipe = {{"waveform", "Square"}, {"startFrequency", 660}, {"endFrequency", 990}, {"duration", 0.2}};
  Codec<AudioClipRef>::Read(recipe, a, ctx);
  Codec<AudioClipRef>::Read(recipe, b, ctx);
  ASSERT_TRUE(a);
  // Two reads of equal recipes yield the same clip, so repeated sounds need not be built again.
  EXPECT_EQ(a, b);
  EXPECT_NEAR(a->length(), 0.2f, 0.01f);
  EXPECT_EQ(Codec<AudioClipRef>::Write(a, wctx)["waveform"], "Square");
  Codec<AudioClipRef>::Read(Json(nullptr), none, ctx);
  EXPECT_FALSE(none);
  // In turn: a length of zero, a negative frequency, a waveform that does not exist, and a string
  // where an object is expected.
  for (const Json& bad : {Json{{"duration", 0}}, Json{{"startFrequency", -5}}, Json{{"waveform", "Organ"}}, Json("beep")})
    EXPECT_THROW(Codec<AudioClipRef>::Read(bad, a, ctx), FieldError) << bad.dump();
}

}  // namespace
}  // namespace engine::test
