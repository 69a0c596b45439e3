/*
 * Checks the particle simulation through its public calls, then one effect drawn on the GPU. The
 * simulation tests build a ParticleSystem from settings, call Play, step it with Simulate and
 * compare counts or positions, so they need no graphics context. The drawing test hands a played
 * effect to ParticleRenderer and reads pixels back from the active target. A burst at time 0 fires
 * inside Play, so several tests look at particles without stepping at all.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/ParticleRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "GpuTest.h"

namespace engine::test {
namespace {

ParticleSettings Burst(int count) {
  ParticleSettings s;
  s.rateOverTime = 0;
  s.bursts = {{0.0f, count}};
  s.looping = false;
  s.duration = 1.0f;
  s.startLifetime = 0.5f;
  return s;
}

TEST(ParticleSystemTest, RateEmitsItsCountPerSecondAcrossFrameSizes) {
  for (float dt : {1.0f / 30, 1.0f / 60, 0.25f}) {
    ParticleSettings s;
    s.rateOverTime = 20;
    // Five seconds outlives the one simulated second, so nothing dies and the live count equals
    // the number emitted.
    s.startLifetime = 5;
    ParticleSystem fx(s);
    fx.Play();
    // The small margin keeps rounding in t from adding a step: with dt 0.25 the loop runs at 0,
    // 0.25, 0.5 and 0.75, then stops.
    for (float t = 0; t < 1.0f - 1e-4f; t += dt) fx.Simulate(dt);
    EXPECT_NEAR(static_cast<int>(fx.particleCount()), 20, 1) << "dt " << dt;
  }
}

TEST(ParticleSystemTest, OneShotBurstDiesOutAndStopsPlaying) {
  ParticleSystem fx(Burst(25));
  EXPECT_FALSE(fx.IsPlaying());
  fx.Play();
  EXPECT_EQ(fx.particleCount(), 25u) << "a burst at time 0 fires on Play";
  fx.Simulate(0.4f);
  EXPECT_EQ(fx.particleCount(), 25u);
  // The particles are now 0.6 s old, past their 0.5 s lifetime, while the 1 s cycle still has time
  // left; the next step takes it to 1.1 s and ends it.
  fx.Simulate(0.2f);
  EXPECT_EQ(fx.particleCount(), 0u);
  EXPECT_TRUE(fx.IsPlaying()) << "the cycle lasts its duration";
  fx.Simulate(0.5f);
  EXPECT_FALSE(fx.IsPlaying());
}

TEST(ParticleSystemTest, StopEndsEmissionAndClearRemovesParticles) {
  ParticleSettings s;
  s.rateOverTime = 100;
  ParticleSystem fx(s);
  fx.Play();
  fx.Simulate(0.1f);
  const size_t alive = fx.particleCount();
  ASSERT_GT(alive, 0u);
  fx.Stop();
  EXPECT_FALSE(fx.IsPlaying());
  fx.Simulate(0.1f);
  EXPECT_LE(fx.particleCount(), alive) << "no new particles after Stop";
  fx.Stop(true);
  EXPECT_EQ(fx.particleCount(), 0u);
}

TEST(ParticleSystemTest, EmitterShapesKeepParticlesInsideTheirRadius) {
  for (EmitterShape shape : {EmitterShape::Circle, EmitterShape::Sphere}) {
    ParticleSettings s = Burst(500);
    s.shape = shape;
    s.radius = 2.0f;
    ParticleSystem fx(s);
    fx.transform = glm::translate(Matrix4(1), Vector3(10, 0, 0));
    // Positions are read straight after Play, before speed can carry a particle out of the radius.
    fx.Play();
    float maxZ = 0;
    for (const Particle& p : fx.particles()) {
      EXPECT_LE(glm::distance(p.position, Vector3(10, 0, 0)), 2.0f + 1e-4f);
      maxZ = std::max(maxZ, std::abs(p.position.z));
    }
    if (shape == EmitterShape::Circle) {
      EXPECT_LT(maxZ, 1e-4f) << "circle emits in its local xy plane";
    } else {
      EXPECT_GT(maxZ, 0.5f);
    }
  }
}

TEST(ParticleSystemTest, SameRandomSourceGivesTheSameEffect) {
  auto seeded = [](uint32_t seed) {
    return [state = seed]() mutable {
      state = state * 1664525u + 1013904223u;
      // The shift leaves 24 bits, which a float holds exactly, so dividing by 2^24 gives values
      // from 0 up to but not including 1.
      return static_cast<float>(state >> 8) / 16777216.0f;
    };
  };
  // Each system gets a generator with its own state; a shared one would hand them alternating
  // numbers.
  ParticleSystem a(Burst(30), seeded(7)), b(Burst(30), seeded(7));
  a.Play();
  b.Play();
  a.Simulate(0.1f);
  b.Simulate(0.1f);
  ASSERT_EQ(a.particleCount(), b.particleCount());
  for (size_t i = 0; i < a.particleCount(); ++i) EXPECT_EQ(a.particles()[i].position, b.particles()[i].position);
}

TEST(ParticleSystemTest, MaxParticlesCapsEmission) {
  ParticleSettings s = Burst(5000);
  s.maxParticles = 300;
  ParticleSystem fx(s);
  fx.Play();
  EXPECT_EQ(fx.particleCount(), 300u);
}

class ParticleDrawTest : public GpuTest {};

TEST_F(ParticleDrawTest, OneDrawPerEffectInItsStartColour) {
  Camera camera;
  camera.SetPixelSize({kWidth, kHeight});
  camera.LookAt({0, 0, -5}, {0, 0, 0});
  Renderer renderer;
  renderer.SetCamera(camera);
  renderer.BeginFrame();
  RenderTexture::ClearActive(Color::Black());
  ParticleSettings s = Burst(200);
  // No speed and a tiny radius stack the particles on the middle of the picture, which leaves the
  // corner pixel as background.
  s.startSpeed = 0;
  s.radius = 0.05f;
  s.startSize = 1.0f;
  s.startColor = Color(1, 0.5f, 0, 1);
  s.endAlpha = 1;
  ParticleSystem fx(s);
  fx.Play();
  ParticleRenderer drawer;
  EXPECT_EQ(drawer.Draw(renderer, camera, fx), 1);
  EXPECT_EQ(renderer.stats().drawCalls, 1);
  const Image img = RenderTexture::ReadActivePixels(0, 0, kWidth, kHeight, TextureFormat::RGBA8);
  const Color centre = img.GetPixel(kWidth / 2, kHeight / 2);
  EXPECT_NEAR(centre.r, 1.0f, 0.02f);
  EXPECT_NEAR(centre.g, 0.5f, 0.05f);
  EXPECT_EQ(img.GetPixel(1, 1), Color(0, 0, 0, 1));
}

}  // namespace
}  // namespace engine::test
