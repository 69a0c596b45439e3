#pragma once
#include "digging/Grid.h"
#include "framework/Flow.h"
