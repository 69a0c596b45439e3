#pragma once
// An empty marker; scenes may carry it, nothing acts on it.
#include "engine/Component.h"

class Cube : public engine::Component {};
