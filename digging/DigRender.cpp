/*
 * Asks the world on each call, so a renderer lent later is found.
 */
#include "digging/DigRender.h"

#include "engine/World.h"
#include "engine/render/Renderer.h"

engine::Renderer* DigRender::renderer() { return engine::world().Lent<engine::Renderer>(); }
