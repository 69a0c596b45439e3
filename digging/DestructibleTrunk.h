#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "digging/ClipType.h"
#include "digging/DigMaterial.h"
#include "digging/IDestructible.h"
#include "digging/TrunkGrid.h"
#include "engine/Component.h"
#include "engine/Mesh.h"
#include "engine/Object.h"
#include "engine/Reflect.h"

class DestructibleTrunkFaceRenderer;

// A diggable block of food in the scene: a TrunkGrid placed at this object,
// shown as a face quad ("FaceVisual") and its tunnel walls ("EdgeVisual").
class DestructibleTrunk : public engine::Component, public IDestructible {
 public:
  enum class FoodType { good = 0, bad = 1 };

  DigMaterial faceMaterial{"face", engine::Color(0.95f, 0.75f, 0.35f, 1.0f)};
  DigMaterial edgeMaterial{"wall", engine::Color(0.7f, 0.5f, 0.25f, 1.0f)};
  float blockSize = 1.0f;
  int resolutionX = 10;
  int resolutionY = 10;
  float depth = 1.0f;
  float spawnPeriod = 1.0f;
  FoodType type = FoodType::good;
  // Set by the leader the first time it digs here; the trunk never reads it.
  bool playerEntered = false;

  static void Reflect(engine::Fields<DestructibleTrunk>& f);

  // Computed at creation.
  int64_t blockSizeScaled = 0;
  float width = 0.0f;
  float height = 0.0f;
  // Views into the grid's meshes, shared with the display objects.
  std::shared_ptr<engine::Mesh> faceMesh;
  std::shared_ptr<engine::Mesh> edgeMesh;
  engine::Ref<DestructibleTrunkFaceRenderer> renderer;

  // Registers with the registry, then builds everything.
  void Awake() override;
  // Stops the registry from handing this trunk any further cut.
  void OnDestroy() override;

  // Builds the grid, the face and wall objects and the face's mask binding.
  void Initialize();
  CellBounds BlockBounds(int x, int y) const { return grid_->BlockBounds(x, y); }
  // Cuts at this object's current world position.
  void ExecuteClip(const IClip& clip, ClipType clipType) override;
  void UpdateEdgeMesh() { grid_->UpdateEdgeMesh(); }

  const std::vector<DestructibleBlock>& blocks() const { return grid_->blocks; }
  const TrunkGrid& grid() const { return *grid_; }
  double MaterialArea() const { return grid_->MaterialArea(); }

 private:
  std::shared_ptr<TrunkGrid> grid_ = std::make_shared<TrunkGrid>();
};

template <>
struct engine::EnumNames<DestructibleTrunk::FoodType> {
  static constexpr const char* names[] = {"good", "bad"};
};
