// Frame costs of the render layer: crowd instancing on the GPU (offscreen),
// and the CPU halves that run every frame (crowd matrices, particles, UI
// batching, audio mixing).
#include <benchmark/benchmark.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/SoundSynth.h"
#include "engine/render/CrowdRenderer.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/UiBatcher.h"

namespace {
using namespace engine;

// Rebuilds the crowd from empty on each call, with every character sharing one pose whose arms
// swing in opposite directions. Characters stand 0.6 apart in rows of 60: i = 61 is column 1 of
// row 1, so x = 0.6 - 18 = -17.4 and z = 0.6.
void FillCrowd(CrowdRenderer& crowd, int count, float t) {
  crowd.Clear();
  HumanoidPose pose;
  pose[HumanoidJoint::LeftArm] = glm::angleAxis(std::sin(t) * 0.8f, Vector3(1, 0, 0));
  pose[HumanoidJoint::RightArm] = glm::angleAxis(-std::sin(t) * 0.8f, Vector3(1, 0, 0));
  for (int i = 0; i < count; ++i) {
    const Matrix4 root = glm::translate(Matrix4(1), Vector3((i % 60) * 0.6f - 18, 0, (i / 60) * 0.6f));
    crowd.Add(root, pose, Color(0.2f, 0.5f, 1, 1));
  }
}

void BM_CrowdBuildInstances(benchmark::State& state) {
  CrowdRenderer crowd;
  float t = 0;
  for (auto _ : state) {
    // Time moves on by 0.016 per iteration, so the arm angles differ from one rebuild to the next.
    FillCrowd(crowd, static_cast<int>(state.range(0)), t += 0.016f);
    benchmark::DoNotOptimize(crowd.characterCount());
  }
  // One item is one character, which makes the rates of the 190 and 3000 runs comparable.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CrowdBuildInstances)->Arg(190)->Arg(3000);

void BM_CrowdDrawOffscreen(benchmark::State& state) {
  std::string error;
  // Declared before the renderer, crowd and target, so it is destroyed after them and the context
  // outlives the objects that draw with it.
  auto ctx = GraphicsContext::CreateOffscreen(540, 960, &error);
  if (!ctx) {
    state.SkipWithError(("no offscreen context: " + error).c_str());
    return;
  }
  Renderer renderer;
  Camera camera;
  camera.SetPixelSize({540, 960});
  camera.LookAt({0, 8, -12}, {0, 0, 10});
  renderer.SetCamera(camera);
  CrowdRenderer crowd;
  // Filled once outside the timed loop: the pose stays fixed and the cost of building matrices is
  // left to BM_CrowdBuildInstances.
  FillCrowd(crowd, static_cast<int>(state.range(0)), 0);
  RenderTexture target(540, 960, TextureFormat::RGBA8, true);
  RenderTexture::SetActive(&target);
  for (auto _ : state) {
    renderer.BeginFrame();
    RenderTexture::ClearActive(camera.backgroundColor);
    crowd.Draw(renderer);
    // Wait for the GPU so the figure is the frame, not the submission.
    benchmark::DoNotOptimize(RenderTexture::ReadActivePixels(270, 480, 1, 1, TextureFormat::RGBA8));
  }
  state.counters["draw_calls"] = renderer.stats().drawCalls;
  // Unbinds the target before it goes out of scope at the end of this function.
  RenderTexture::SetActive(nullptr);
}
BENCHMARK(BM_CrowdDrawOffscreen)->Arg(190)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_ParticlesSimulate(benchmark::State& state) {
  ParticleSettings s;
  s.rateOverTime = 400;
  s.startLifetime = 1.5f;
  s.gravity = 9.8f;
  ParticleSystem fx(s);
  fx.Play();
  // Warms up for 120 / 60 = 2 seconds, longer than the 1.5 second lifetime, so the timed steps run
  // on a system where particles already expire as new ones appear.
  for (int i = 0; i < 120; ++i) fx.Simulate(1.0f / 60);
  for (auto _ : state) fx.Simulate(1.0f / 60);
  state.counters["particles"] = static_cast<double>(fx.particleCount());
}
BENCHMARK(BM_ParticlesSimulate);

void BM_UiBatchHud(benchmark::State& state) {
  // Loaded before the loop, so reading the font is not part of the measured batching.
  auto atlas = GlyphAtlas::Load(GlyphAtlas::DefaultFontPath(true), 48);
  if (!atlas) {
    state.SkipWithError("font missing");
    return;
  }
  UiBatcher ui;
  for (auto _ : state) {
    ui.Begin({1080, 1920});
    ui.SetFont(atlas.get());
    // Each row puts a translucent panel and then its text in the same rectangle, so panels and
    // glyphs alternate through the batch.
    for (int i = 0; i < 20; ++i) {
      ui.DrawQuad({40.0f, 100.0f * i, 400, 80}, Color(0, 0, 0, 0.4f));
      ui.DrawText("Level 12  1234 coins", {40.0f, 100.0f * i, 400, 80}, TextStyle{});
    }
    benchmark::DoNotOptimize(ui.quadCount());
  }
}
BENCHMARK(BM_UiBatchHud);

void BM_AudioMix(benchmark::State& state) {
  AudioMixer mixer;
  SynthParams p;
  p.duration = 10;
  // Synthesized once and shared by all voices, which keeps synthesis out of the timing.
  auto clip = std::make_shared<AudioClip>(SoundSynth::Synthesize("tone", p));
  const int voices = static_cast<int>(state.range(0));
  std::vector<float> out(1024);
  for (auto _ : state) {
    // Keep the voice count steady: clips run out over many iterations.
    for (int i = mixer.activeVoiceCount(); i < voices; ++i) mixer.PlayOneShot(clip, 0.5f, 1.0f + 0.1f * i);
    // The length passed here must not exceed the size of out, and the item count below uses the
    // same 1024.
    mixer.Mix(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_AudioMix)->Arg(1)->Arg(16);

}  // namespace
