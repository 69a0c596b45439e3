/*
 * Keeps a list of clip targets and forwards each cut to the ones still alive. It does not own
 * them: every entry pairs a raw pointer with a weak lifetime token, which must be checked before
 * the pointer is used.
 */
#include "digging/DestructibleTerrainManager.h"

#include <algorithm>

std::unique_ptr<DestructibleTerrainManager> DestructibleTerrainManager::instance;

DestructibleTerrainManager& DestructibleTerrainManager::Instance() {
  if (!instance) instance.reset(new DestructibleTerrainManager());
  return *instance;
}

void DestructibleTerrainManager::AddSubject(IDestructible& subject) {
  subjectList.push_back(Subject{&subject, subject.LifetimeToken()});
}

void DestructibleTerrainManager::ClipTargetPlatform(IDestructible& platform, const IClip& clipper,
                                                    ClipType type) {
  platform.ExecuteClip(clipper, type);
}

void DestructibleTerrainManager::Clip(const IClip& clipper, ClipType type) {
  DropDestroyedSubjects();
  // By index: a cut may register new targets, which then wait for the next cut.
  const size_t count = subjectList.size();
  for (size_t i = 0; i < count; ++i) {
    // Checked again although the list was just pruned, because an earlier cut in this loop may
    // have ended a later target's lifetime.
    if (subjectList[i].alive.expired()) continue;
    // Indexing afresh stays valid if a cut registers a target and the vector reallocates.
    subjectList[i].target->ExecuteClip(clipper, type);
  }
}

size_t DestructibleTerrainManager::LiveSubjectCount() const {
  return static_cast<size_t>(std::count_if(subjectList.begin(), subjectList.end(),
                                           [](const Subject& s) { return !s.alive.expired(); }));
}

void DestructibleTerrainManager::DropDestroyedSubjects() {
  std::erase_if(subjectList, [](const Subject& s) { return s.alive.expired(); });
}
