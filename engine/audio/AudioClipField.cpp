/*
 * Converts a clip field to and from JSON by way of its recipe. Reading parses and checks the
 * recipe before asking AudioService for the clip, so a rejected recipe leaves the field as it was;
 * writing finds the recipe again by the clip's address.
 */
#include "engine/audio/AudioClipField.h"

#include "engine/FieldCodecs.h"
#include "engine/audio/AudioService.h"

namespace engine {

void Codec<AudioClipRef>::Read(const Json& j, AudioClipRef& clip, ReadContext& ctx) {
  if (j.is_null()) {
    clip = nullptr;
    return;
  }
  if (!j.is_object()) detail::Expected("a sound recipe such as {\"waveform\": \"Sine\", \"startFrequency\": 440, \"duration\": 0.3}, or null", j);
  SynthParams p;
  FromJson(j, p, ctx);
  // The range is tested as a negated condition so that NaN, which fails every comparison, is
  // rejected too.
  if (!(p.duration > 0 && p.duration <= 10)) throw FieldError("\"duration\" must be above 0 and at most 10 seconds");
  if (!(p.startFrequency > 0 && p.endFrequency > 0)) throw FieldError("\"startFrequency\" and \"endFrequency\" must be above 0 Hz");
  if (!(p.noiseMix >= 0 && p.noiseMix <= 1)) throw FieldError("\"noiseMix\" must be between 0 and 1");
  clip = AudioService::Get().Clip(p);
}

Json Codec<AudioClipRef>::Write(const AudioClipRef& clip, WriteContext&) {
  if (!clip) return nullptr;
  if (const SynthParams* p = AudioService::Get().RecipeOf(clip.get())) return ToJson(*p);
  return clip->name();
}

}  // namespace engine
