#include "presentation/AudioManager.h"

CROWDIG_REGISTER_COMPONENT(AudioManager);
