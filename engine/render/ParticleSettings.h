#pragma once
// What an effect emits. Values may change while it plays (the dig effect
// takes each trunk's colour and widens with the crowd).
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class EmitterShape { Circle, Sphere };

struct ParticleBurst {
  float time = 0;  // seconds into each cycle
  int count = 10;
};

struct ParticleSettings {
  float duration = 1.0f;  // one cycle
  bool looping = true;
  float startLifetime = 1.0f;
  float startSpeed = 2.0f;
  float startSize = 0.2f;
  Color startColor = Color::White();
  float endAlpha = 0.0f;      // alpha reached at the end of each life
  float endSizeFactor = 1.0f; // size at the end of each life, relative to start
  float gravity = 0.0f;       // world units per second squared, downwards
  EmitterShape shape = EmitterShape::Circle;  // circle: local xy plane, outward
  float radius = 0.5f;
  float rateOverTime = 10.0f;  // particles per second
  std::vector<ParticleBurst> bursts;
  int maxParticles = 1000;
};

}  // namespace engine
