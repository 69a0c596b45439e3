/*
 * Makes AudioSourceComponent known to the reflection system under the name scenes use.
 */
#include "engine/audio/Registration.h"

#include "engine/Reflect.h"
#include "engine/audio/AudioSourceComponent.h"

namespace engine::audio {

void RegisterComponents() { RegisterComponent<AudioSourceComponent>("AudioSource"); }

}  // namespace engine::audio
