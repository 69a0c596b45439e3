#pragma once
// Glyphs of one font at one pixel size, rasterized once into a single-channel
// atlas texture (Latin-1). Text is then quads into this one texture: no
// texture per label, no rasterizing per frame. A white corner serves solid
// quads so text and panels batch together.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/Math.h"
#include "engine/render/Texture.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class GlyphAtlas {
 public:
  struct Glyph {
    Vector2 uvMin{0}, uvMax{0};
    Vector2 offset{0};  // bitmap's bottom-left from the pen on the baseline, pixels
    Vector2 size{0};    // bitmap size, pixels
    float advance = 0;
  };

  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  // Null with *error naming the font file when it cannot be used.
  static std::unique_ptr<GlyphAtlas> Load(const std::string& fontPath, int pixelSize, std::string* error = nullptr);
  // The DejaVu font copied into the build at configure time.
  static std::string DefaultFontPath(bool bold = false);

  int pixelSize() const { return pixelSize_; }
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }  // negative, below the baseline
  float lineHeight() const { return lineHeight_; }
  // The glyph of `codepoint`, or of '?' when the atlas lacks it.
  const Glyph& Find(char32_t codepoint) const;
  float Kerning(char32_t left, char32_t right) const;
  // Width of one line of UTF-8 text at the atlas size, with kerning.
  float MeasureLine(std::string_view utf8) const;
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  Vector2 whiteUV() const { return whiteUV_; }
  size_t glyphCount() const { return glyphs_.size(); }

 private:
  GlyphAtlas() = default;
  TTF_Font* font_ = nullptr;
  int pixelSize_ = 0;
  float ascent_ = 0, descent_ = 0, lineHeight_ = 0;
  std::unordered_map<char32_t, Glyph> glyphs_;
  std::shared_ptr<Texture> texture_;
  Vector2 whiteUV_{0};
};

// Decodes the next UTF-8 code point at `i` (invalid bytes read as U+FFFD).
char32_t NextCodepoint(std::string_view s, size_t& i);

}  // namespace engine
