#pragma once
// An empty marker; scenes may carry it, nothing acts on it.
#include "engine/Component.h"

class cube : public engine::Component {};
