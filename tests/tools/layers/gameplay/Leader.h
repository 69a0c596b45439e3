#pragma once
#include "framework/Flow.h"
#include "digging/Grid.h"
#include "presentation/Audio.h"
