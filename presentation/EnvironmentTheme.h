#pragma once
// One visual theme: set entirely from the scene's theme list.
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflect.h"

struct EnvironmentTheme {
  std::string themeName;
  std::string themeIcon;  // a sprite name, as image widgets spell them
  engine::Ref<engine::GameObject> themeContainer;
  engine::TemplateRef environmentTemplate;
  // There is no sky box in this renderer: the sky is the camera's clear colour.
  engine::Color skyBoxColor{0.53f, 0.75f, 0.92f, 1.0f};
  engine::Color fogColor{0.53f, 0.75f, 0.92f, 1.0f};
  float fogStartDistance = 40;
  float fogEndDistance = 140;
  // Tints for the shown level's "Ground", "Track" and rail objects.
  engine::Color groundColor = engine::Color::White();
  engine::Color trackColor = engine::Color::White();
  engine::Color railColor = engine::Color::White();

  static void Reflect(engine::Fields<EnvironmentTheme>& f);
};
