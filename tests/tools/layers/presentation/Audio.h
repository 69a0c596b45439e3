#pragma once
#include "framework/Flow.h"
#include "gameplay/Leader.h"
