/*
 * Rasterizes a font's glyphs once into a single-channel texture and answers text layout queries
 * from the stored metrics. Load renders and crops each glyph, packs the crops into shelves, then
 * copies them into the image and records their UVs. Afterwards Find and Kerning serve the layout
 * code, and MeasureLine combines them with NextCodepoint. The font stays open for the atlas's
 * lifetime because Kerning still asks it.
 */
#include "engine/render/GlyphAtlas.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <vector>

#include "engine/Paths.h"

namespace engine {

// Needs i < s.size() and moves i on by at least one byte, so loops over bad text still end. The
// lead byte tells how many continuation bytes follow, and each adds six bits: E2 82 AC starts as
// 2, becomes 0x82, then 0x20AC.
char32_t NextCodepoint(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i++);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t cp = c & (0x3F >> extra);
  for (; extra > 0; --extra) {
    // The offending byte is not consumed; the next call reads it as a start of its own.
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  return cp;
}

std::string GlyphAtlas::DefaultFontPath(bool bold) {
  return Paths::DataFolder("fonts", CROWDIG_FONT_DIR) + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
}

namespace {
struct Bitmap {
  char32_t cp;
  int w, h;
  int advance;
  int left, bottom;  // crop position inside the line-high glyph surface
  std::vector<uint8_t> alpha;
};
}  // namespace

std::unique_ptr<GlyphAtlas> GlyphAtlas::Load(const std::string& fontPath, int pixelSize, std::string* error) {
  std::string sink;
  error = error ? error : &sink;
  if (pixelSize < 4 || pixelSize > 256) {
    *error = "font size " + std::to_string(pixelSize) + " for " + fontPath + " is outside 4..256 pixels";
    return nullptr;
  }
  if (!TTF_WasInit() && TTF_Init() != 0) {
    *error = std::string("SDL_ttf could not start: ") + TTF_GetError();
    return nullptr;
  }
  TTF_Font* font = TTF_OpenFont(fontPath.c_str(), pixelSize);
  if (!font) {
    *error = "cannot open font " + fontPath + ": " + TTF_GetError() +
             "; install fonts-dejavu-core and re-run CMake so it is copied into the build";
    return nullptr;
  }
  std::unique_ptr<GlyphAtlas> atlas(new GlyphAtlas());
  // From here the atlas owns the font, so the later failure return closes it through the
  // destructor.
  atlas->font_ = font;
  atlas->pixelSize_ = pixelSize;
  atlas->ascent_ = static_cast<float>(TTF_FontAscent(font));
  atlas->descent_ = static_cast<float>(TTF_FontDescent(font));
  atlas->lineHeight_ = static_cast<float>(TTF_FontLineSkip(font));

  std::vector<Bitmap> bitmaps;
  std::vector<char32_t> codepoints;
  for (char32_t c = 32; c < 127; ++c) codepoints.push_back(c);
  for (char32_t c = 160; c < 256; ++c) codepoints.push_back(c);
  codepoints.push_back(0x20AC);  // euro sign
  for (char32_t cp : codepoints) {
    // Skipped code points get no entry, and Find answers them with '?'.
    if (!TTF_GlyphIsProvided32(font, cp)) continue;
    int minx, maxx, miny, maxy, advance;
    if (TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) continue;
    // The bitmap starts empty but with its advance, so a glyph without ink, such as the space,
    // still moves the pen.
    Bitmap b{cp, 0, 0, advance, 0, 0, {}};
    SDL_Surface* raw = TTF_RenderGlyph32_Blended(font, cp, SDL_Color{255, 255, 255, 255});
    if (raw) {
      // A fixed byte order puts alpha at byte 3 of each pixel, where alphaAt reads it.
      SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(raw);
      if (s) {
        // Crop to the inked pixels; the surface's top row is the ascent line.
        int x0 = s->w, x1 = -1, y0 = s->h, y1 = -1;
        const auto alphaAt = [&](int x, int y) {
          return static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3];
        };
        for (int y = 0; y < s->h; ++y) {
          for (int x = 0; x < s->w; ++x) {
            if (alphaAt(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
          }
        }
        // x1 is still -1 when no pixel had ink.
        if (x1 >= x0) {
          b.w = x1 - x0 + 1;
          b.h = y1 - y0 + 1;
          b.left = x0;
          b.bottom = y1;  // surface row of the bitmap's bottom line
          b.alpha.resize(static_cast<size_t>(b.w) * b.h);
          // Stored bottom-up like every image of the render layer.
          for (int y = 0; y < b.h; ++y) {
            for (int x = 0; x < b.w; ++x) b.alpha[y * b.w + x] = alphaAt(x0 + x, y1 - y);
          }
        }
        SDL_FreeSurface(s);
      }
    }
    bitmaps.push_back(std::move(b));
  }
  if (bitmaps.empty()) {
    *error = "font " + fontPath + " provides none of the Latin-1 glyphs; use a text font";
    return nullptr;
  }

  // Shelf packing, tallest first, into a fixed width; height grows to fit.
  const int width = pixelSize <= 32 ? 256 : pixelSize <= 80 ? 512 : 1024;
  std::vector<size_t> order(bitmaps.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Glyphs of similar height share a shelf, which wastes little room above the shorter ones.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return bitmaps[a].h > bitmaps[b].h; });
  struct Place { int x, y; };
  std::vector<Place> places(bitmaps.size());
  int penX = 4, penY = 1, shelfH = 3;  // (1..2, 1..2) is the white corner
  for (size_t i : order) {
    const Bitmap& b = bitmaps[i];
    // The spare pixel after each glyph and shelf keeps filtered sampling from picking up a
    // neighbour.
    if (penX + b.w + 1 > width) penX = 1, penY += shelfH + 1, shelfH = 0;
    places[i] = {penX, penY};
    penX += b.w + 1;
    shelfH = std::max(shelfH, b.h);
  }
  // Doubled until the last shelf and its margin fit: 111 rows needed give 128.
  int height = 16;
  while (height < penY + shelfH + 1) height *= 2;

  Image image(width, height, TextureFormat::R8);
  for (int y = 1; y <= 2; ++y) image.row(y)[1] = image.row(y)[2] = 255;
  // (2, 2) is the corner shared by the four white texels, so linear filtering there still reads
  // full white.
  atlas->whiteUV_ = Vector2(2.0f / width, 2.0f / height);
  for (size_t i = 0; i < bitmaps.size(); ++i) {
    const Bitmap& b = bitmaps[i];
    for (int y = 0; y < b.h; ++y) std::copy_n(&b.alpha[y * b.w], b.w, image.row(places[i].y + y) + places[i].x);
    Glyph g;
    g.advance = static_cast<float>(b.advance);
    g.size = Vector2(b.w, b.h);
    // Row `bottom` of the surface sits (ascent - 1 - bottom) pixels above the baseline.
    g.offset = Vector2(b.left, atlas->ascent_ - 1 - b.bottom);
    g.uvMin = Vector2(static_cast<float>(places[i].x) / width, static_cast<float>(places[i].y) / height);
    g.uvMax = Vector2(static_cast<float>(places[i].x + b.w) / width, static_cast<float>(places[i].y + b.h) / height);
    atlas->glyphs_[b.cp] = g;
  }
  atlas->texture_ = std::make_shared<Texture>(std::move(image));
  return atlas;
}

GlyphAtlas::~GlyphAtlas() {
  // TTF_CloseFont needs the library running, so after a shutdown of SDL_ttf the font is left
  // alone.
  if (font_ && TTF_WasInit()) TTF_CloseFont(font_);
}

const GlyphAtlas::Glyph& GlyphAtlas::Find(char32_t cp) const {
  auto it = glyphs_.find(cp);
  if (it != glyphs_.end()) return it->second;
  // Shared and static, so the returned reference stays valid even when the font lacks '?' too.
  static const Glyph none{};
  it = glyphs_.find(U'?');
  return it != glyphs_.end() ? it->second : none;
}

float GlyphAtlas::Kerning(char32_t left, char32_t right) const {
  if (!font_) return 0;
  return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(font_, left, right));
}

float GlyphAtlas::MeasureLine(std::string_view utf8) const {
  float w = 0;
  char32_t prev = 0;
  for (size_t i = 0; i < utf8.size();) {
    const char32_t cp = NextCodepoint(utf8, i);
    if (cp == U'\n') break;
    // Zero marks the start of the line, where there is no pair to kern.
    if (prev) w += Kerning(prev, cp);
    w += Find(cp).advance;
    prev = cp;
  }
  return w;
}

}  // namespace engine
