#pragma once
#include <memory>

#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

// Readback of a face mask for inspection (development dumps, tools, tests).
class RenderTextureExtension {
 public:
  // A readable single-channel copy of rTex. The mask value sits in red for
  // both R8 and RGBA8 masks, so red is what is read; the active target is
  // left as it was. Empty image without a context.
  static std::shared_ptr<engine::Texture> ToTexture2D(const engine::RenderTexture& rTex);
  static engine::Image ToImage(const engine::RenderTexture& rTex);
};
