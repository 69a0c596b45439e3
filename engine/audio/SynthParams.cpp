/*
 * Names the recipe members that are read from and written to JSON. AudioService uses the written
 * text as its clip key, so changing a name here alters both the scene format and the keys.
 */
#include "engine/audio/SynthParams.h"

#include "engine/FieldCodecs.h"

namespace engine {

void SynthParams::Reflect(Fields<SynthParams>& f) {
  f.Field("waveform", &SynthParams::waveform)
      .Field("startFrequency", &SynthParams::startFrequency)
      .Field("endFrequency", &SynthParams::endFrequency)
      .Field("duration", &SynthParams::duration)
      .Field("volume", &SynthParams::volume)
      .Field("attack", &SynthParams::attack)
      .Field("decay", &SynthParams::decay)
      .Field("sustain", &SynthParams::sustain)
      .Field("release", &SynthParams::release)
      .Field("noiseMix", &SynthParams::noiseMix);
}

}  // namespace engine
