#pragma once
// The sound switch and sound playing. Only a placeholder for now so the game
// manager can look it up; the audio work fills it in.
//
// Keep every member inline until then: the framework library finds this type
// without linking the presentation library.
#include "engine/Component.h"
#include "engine/Reflect.h"

class AudioManager : public engine::Component {};
