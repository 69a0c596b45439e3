#pragma once
#include <memory>
#include <vector>

#include "digging/ClipType.h"
#include "digging/IDestructible.h"

class IClip;

// Process-wide list of clip targets; outlives scene reloads.
class DestructibleTerrainManager {
 public:
  struct Subject {
    IDestructible* target = nullptr;
    std::weak_ptr<const void> alive;
  };

  static DestructibleTerrainManager& Instance();

  // Insertion order; the same target twice is cut twice.
  void AddSubject(IDestructible& subject);
  void ClipTargetPlatform(IDestructible& platform, const IClip& clipper, ClipType type);
  // Cuts every registered target that still exists.
  void Clip(const IClip& clipper, ClipType type);
  // Targets still alive, in insertion order.
  size_t LiveSubjectCount() const;

 private:
  // Targets of unloaded scenes are dropped here instead of being handed a clip.
  void DropDestroyedSubjects();

  static std::unique_ptr<DestructibleTerrainManager> instance;
  std::vector<Subject> subjectList;
};
