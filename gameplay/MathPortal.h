#pragma once
// An arithmetic gate: shows "+ n", "x n", "- n" or "/ n" and changes the
// crowd size once when the leader passes through it.
#include "digging/DigMaterial.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflect.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Text3D.h"

class MathPortal : public engine::Component {
 public:
  // divide halves (or thirds...) the followers, rounding down: the bad
  // twin of multiply.
  enum class Operand { add = 0, multiply = 1, subtract = 2, divide = 3 };

  Operand type = Operand::add;
  int value = 0;
  engine::Ref<engine::ParticleEmitter> passFX;  // may be empty
  engine::Ref<engine::MeshRenderer> portalMesh;
  // Deep enough that the white label reads at 3:1 whatever shows through.
  DigMaterial m_good{"lit", engine::Color(0.10f, 0.46f, 0.82f, 0.8f)};
  DigMaterial m_bad{"lit", engine::Color(0.83f, 0.18f, 0.18f, 0.8f)};  // subtract, divide
  bool passed = false;

  static void Reflect(engine::Fields<MathPortal>& f);

  void Start() override;
  void InitializePortal();
  void OnPortalPassed();
  // Followers after the gate (the leader not counted); may be negative.
  int GetNewFollowerCount(int current) const;
  const engine::Text3D* label() const { return valueText.get(); }
  void CollectSceneProblems(std::vector<std::string>& problems) const override;

 private:
  engine::Ref<engine::Text3D> valueText;
};

template <>
struct engine::EnumNames<MathPortal::Operand> {
  // Scene files spell the operation "substract", as authored.
  static constexpr const char* names[] = {"add", "multiply", "substract", "divide"};
};
