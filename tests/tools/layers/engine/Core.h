#pragma once
#include "engine/Log.h"
#include "engine/render/Mesh.h"
