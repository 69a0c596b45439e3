/*
 * Copies the mask's pixels into an image; ToTexture2D wraps such a copy, so later brush strokes do
 * not reach it.
 */
#include "digging/RenderTextureExtension.h"

engine::Image RenderTextureExtension::ToImage(const engine::RenderTexture& rTex) {
  return rTex.ReadBack(engine::TextureFormat::R8);
}

std::shared_ptr<engine::Texture> RenderTextureExtension::ToTexture2D(const engine::RenderTexture& rTex) {
  return std::make_shared<engine::Texture>(ToImage(rTex));
}
