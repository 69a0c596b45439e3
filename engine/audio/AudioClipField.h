#pragma once
// Sound fields of scene components. A clip is written as its synthesis
// recipe, {"waveform": "Square", "startFrequency": 660, "endFrequency": 990,
// "duration": 0.2, ...} (any SynthParams member; missing ones keep their
// defaults), or null for none. Equal recipes share one clip.
#include <memory>

#include "engine/Reflect.h"
#include "engine/audio/AudioClip.h"

namespace engine {

using AudioClipRef = std::shared_ptr<const AudioClip>;

template <>
struct Codec<AudioClipRef> {
  static void Read(const Json& j, AudioClipRef& clip, ReadContext& ctx);
  static Json Write(const AudioClipRef& clip, WriteContext& ctx);
};

}  // namespace engine
