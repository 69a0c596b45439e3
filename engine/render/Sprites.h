#pragma once
// The named UI sprites ("rect", "rounded", "panel", "circle", "coin",
// "icon_play", "icon_gear", "icon_sound", "icon_mute"), generated procedurally once into one RGBA atlas
// so that every shape of a frame can share a texture (and a draw call). The
// repository ships no image files for them. Rounded shapes are 9-sliced: the
// corners keep their size (and stay round) however the widget is stretched.
// Optional PNG sprites (assets/sprites/NAME.png) load into their own textures.
// Nothing here needs GL: the pixels upload on first bind.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/render/CanvasRect.h"
#include "engine/render/Texture.h"

namespace engine {

struct Sprite {
  std::string name;
  CanvasRect uv;           // the whole sprite inside its texture (0..1)
  Vector2 sizePixels{0};   // of the sprite's texels
  float borderPixels = 0;  // 9-slice corner size in texels; 0 = stretched whole
  float cornerPoints = 0;  // the corner size drawn, canvas points (clamped to half the smaller side)
  std::shared_ptr<Texture> texture;
  bool nineSlice() const { return borderPixels > 0; }
};

// One textured quad of a sprite placed in a rectangle.
struct SpriteQuad {
  CanvasRect rect;
  CanvasRect uv;
};

class SpriteAtlas {
 public:
  // Generates every named shape (a few milliseconds, once).
  SpriteAtlas();
  SpriteAtlas(const SpriteAtlas&) = delete;
  SpriteAtlas& operator=(const SpriteAtlas&) = delete;

  const std::shared_ptr<Texture>& texture() const { return texture_; }
  // The named shape, or null.
  const Sprite* Find(std::string_view name) const;
  const Sprite& rect() const { return *Find("rect"); }
  const std::vector<Sprite>& sprites() const { return sprites_; }

 private:
  std::vector<Sprite> sprites_;
  std::shared_ptr<Texture> texture_;
};

// Decodes a PNG file into a stretched sprite with its own texture; null (and
// *error set) when the file is missing or unreadable.
std::unique_ptr<Sprite> LoadPngSprite(const std::string& path, const std::string& name, std::string* error = nullptr);

// The quads that draw `sprite` into `r`: one for a stretched sprite, up to
// nine for a sliced one whose corners are `corner` units square (clamped to
// half the rectangle's smaller side). Appends to `out`.
void SliceSprite(const Sprite& sprite, const CanvasRect& r, float corner, std::vector<SpriteQuad>& out);

}  // namespace engine
