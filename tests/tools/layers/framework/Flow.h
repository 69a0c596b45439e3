#pragma once
#include "engine/Core.h"
#include "framework/Flow.h"
#include "presentation/Audio.h"
