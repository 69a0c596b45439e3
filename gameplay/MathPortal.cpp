#include "gameplay/MathPortal.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/FieldCodecs.h"
#include "engine/GameObject.h"

void MathPortal::Reflect(engine::Fields<MathPortal>& f) {
  // "type" names the component in scene files, so the operation is "operand".
  f.Field("operand", &MathPortal::type)
      .Field("value", &MathPortal::value)
      .Field("passFX", &MathPortal::passFX)
      .Field("portalMesh", &MathPortal::portalMesh).Required("point it at the gate's panel MeshRenderer")
      .Field("m_good", &MathPortal::m_good)
      .Field("m_bad", &MathPortal::m_bad)
      .Field("passed", &MathPortal::passed);
}

void MathPortal::Start() {
  valueText = GetComponentInChildren<engine::Text3D>();
  InitializePortal();
}

void MathPortal::InitializePortal() {
  if (passFX) passFX->Stop();
  const char* prefix = nullptr;
  DigMaterial* material = nullptr;
  switch (type) {
    case Operand::add: prefix = "+ "; material = &m_good; break;
    case Operand::multiply: prefix = "x "; material = &m_good; break;
    case Operand::subtract: prefix = "- "; material = &m_bad; break;
    case Operand::divide: prefix = "/ "; material = &m_bad; break;
  }
  // An operation outside the four keeps the scene's own text and panel.
  if (!prefix) return;
  if (valueText) valueText->SetText(prefix + std::to_string(value));
  if (portalMesh) portalMesh->sharedMaterial = material->Shared();
}

void MathPortal::OnPortalPassed() {
  if (passed) return;
  if (portalMesh) portalMesh->SetEnabled(false);
  if (passFX) passFX->Play();
  passed = true;
}

int MathPortal::GetNewFollowerCount(int current) const {
  // Wide arithmetic: a big gate on a big crowd must not overflow.
  const int64_t c = current;
  const int64_t v = value;
  int64_t r = c;
  switch (type) {
    case Operand::add: r = c + v; break;
    // The lone leader counts as a crowd of one, so the crowd becomes value.
    case Operand::multiply: r = c != 0 ? c * v : v - 1; break;
    case Operand::subtract: r = c - v; break;
    // Nothing to divide by: the crowd stays (the scene check names it).
    case Operand::divide: r = v > 0 ? c / v : c; break;
  }
  return static_cast<int>(std::clamp<int64_t>(r, INT_MIN, INT_MAX));
}

void MathPortal::CollectSceneProblems(std::vector<std::string>& problems) const {
  if (type == Operand::divide && value <= 0)
    problems.push_back("MathPortal on " + gameObject().Path() + ": a divide gate needs a value of 1 or more, got " +
                       std::to_string(value));
}
