#pragma once
// Marks the object whose particle effects play when the leader crosses the
// finish; the end-of-level sequence finds it by type.
#include "engine/Component.h"

class EOLConfettiGroup : public engine::Component {};
