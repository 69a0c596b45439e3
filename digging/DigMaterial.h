#pragma once
// A material as scene data: the shader pair it draws with and its colour.
// The engine material is made from it on first use and then shared by
// whoever asks, so a component and its display objects see one material.
#include <memory>
#include <string>

#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Reflect.h"

struct DigMaterial {
  std::string shader;
  engine::Color color = engine::Color::White();

  DigMaterial() = default;
  DigMaterial(std::string shaderName, engine::Color c) : shader(std::move(shaderName)), color(c) {}

  static void Reflect(engine::Fields<DigMaterial>& f);

  // Built from shader and colour the first time; later edits of the two
  // fields do not reach an already built material.
  const std::shared_ptr<engine::Material>& Shared() {
    if (!material_) {
      material_ = std::make_shared<engine::Material>(shader);
      material_->color = color;
    }
    return material_;
  }

 private:
  std::shared_ptr<engine::Material> material_;
};
