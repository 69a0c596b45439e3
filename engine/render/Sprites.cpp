#include "engine/render/Sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>


namespace engine {

namespace {

constexpr int kAtlasWidth = 512;
constexpr int kPad = 2;  // transparent texels around each sprite (no bleeding under linear filtering)
constexpr float kPi = 3.14159265358979f;

// A shape in its own texel space (x right, y up, 0..size): whether a point is
// inside it and, if so, its colour there.
struct ShapeDef {
  const char* name;
  int size;            // square, texels
  float border;        // 9-slice corner in texels, 0 = stretched
  float cornerPoints;  // drawn corner size in canvas points
  Color edge;          // colour given to the transparent texels around the shape
  std::function<bool(float x, float y, Color& c)> sample;
};

float RoundedBoxDistance(float x, float y, float size, float radius) {
  const float h = size * 0.5f;
  const float qx = std::abs(x - h) - (h - radius), qy = std::abs(y - h) - (h - radius);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

Color Mix(Color a, Color b, float t) {
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

float SmoothStep(float e0, float e1, float x) {
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

std::vector<ShapeDef> Shapes() {
  constexpr int kRound = 32;  // corner radius of the sliced shapes, texels
  constexpr int kSliced = 2 * kRound + 8;
  constexpr int kIcon = 128;
  std::vector<ShapeDef> s;
  s.push_back({"rect", 8, 0, 0, Color::White(), [](float, float, Color& c) {
                 c = Color::White();
                 return true;
               }});
  s.push_back({"rounded", kSliced, kRound, 28, Color::White(), [](float x, float y, Color& c) {
                 c = Color::White();
                 return RoundedBoxDistance(x, y, kSliced, kRound) <= 0;
               }});
  // White fill, a darker band along the edge that fades softly inwards.
  const Color panelBorder(0.70f, 0.70f, 0.74f, 1);
  s.push_back({"panel", kSliced, kRound, 36, panelBorder, [panelBorder](float x, float y, Color& c) {
                 const float d = RoundedBoxDistance(x, y, kSliced, kRound);
                 if (d > 0) return false;
                 c = Mix(panelBorder, Color::White(), SmoothStep(-5.0f, -9.0f, d));
                 return true;
               }});
  s.push_back({"circle", kIcon, 0, 0, Color::White(), [](float x, float y, Color& c) {
                 c = Color::White();
                 const float dx = x - kIcon * 0.5f, dy = y - kIcon * 0.5f;
                 return dx * dx + dy * dy <= kIcon * kIcon * 0.25f;
               }});
  // A pale gold disc (tints such as #FFD23F make it a saturated gold) with a
  // darker rim, an engraved inner ring and a light from the top left.
  const Color rim(0.86f, 0.64f, 0.26f, 1), face(1.0f, 0.93f, 0.68f, 1), ring(0.92f, 0.76f, 0.42f, 1);
  s.push_back({"coin", kIcon, 0, 0, rim, [=](float x, float y, Color& c) {
                 const float R = kIcon * 0.5f;
                 const float dx = (x - R) / R, dy = (y - R) / R;
                 const float r = std::sqrt(dx * dx + dy * dy);
                 if (r > 1) return false;
                 if (r > 0.84f) {
                   c = rim;
                 } else if (r > 0.62f && r < 0.70f) {
                   c = ring;
                 } else {
                   const float light = Clamp01((-dx * 0.6f + dy * 0.8f) * 0.5f + 0.5f);
                   c = Mix(face, Color::White(), light * light * 0.5f);
                 }
                 return true;
               }});
  s.push_back({"icon_play", kIcon, 0, 0, Color::White(), [](float x, float y, Color& c) {
                 c = Color::White();
                 const float S = kIcon;
                 const Vector2 a(0.30f * S, 0.18f * S), b(0.30f * S, 0.82f * S), d(0.84f * S, 0.5f * S);
                 const auto edge = [&](Vector2 p, Vector2 q) { return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x); };
                 // Counter-clockwise a -> d -> b: inside is left of every edge.
                 return edge(a, d) >= 0 && edge(d, b) >= 0 && edge(b, a) >= 0;
               }});
  s.push_back({"icon_gear", kIcon, 0, 0, Color::White(), [](float x, float y, Color& c) {
                 c = Color::White();
                 const float R = kIcon * 0.5f;
                 const float dx = (x - R) / R, dy = (y - R) / R;
                 const float r = std::sqrt(dx * dx + dy * dy);
                 if (r < 0.30f || r > 0.96f) return false;
                 const float turns = (std::atan2(dy, dx) / (2 * kPi) + 1.0f) * 8.0f;
                 const float phase = turns - std::floor(turns);
                 // Teeth taper a little: narrower at the tip.
                 const float halfWidth = 0.25f - 0.10f * Clamp01((r - 0.74f) / 0.22f);
                 const bool tooth = std::abs(phase - 0.5f) < halfWidth;
                 return r <= 0.74f || tooth;
               }});
  // Speaker icons for the sound switch: the same speaker with sound waves
  // (on) or with a cross (muted), so the state reads from the shape alone.
  const auto speaker = [](float u, float v) {
    const float dv = std::abs(v - 0.5f);
    if (u >= 0.06f && u <= 0.28f && dv <= 0.14f) return true;  // the box
    return u > 0.28f && u <= 0.50f && dv <= 0.14f + (u - 0.28f) * 1.2f;  // the cone
  };
  s.push_back({"icon_sound", kIcon, 0, 0, Color::White(), [speaker](float x, float y, Color& c) {
                 c = Color::White();
                 const float u = x / kIcon, v = y / kIcon;
                 if (speaker(u, v)) return true;
                 const float du = u - 0.44f, dv = v - 0.5f;
                 const float r = std::sqrt(du * du + dv * dv);
                 const bool ahead = du > 0 && std::abs(dv) < du * 1.2f;
                 return ahead && ((r > 0.16f && r < 0.25f) || (r > 0.33f && r < 0.42f));
               }});
  s.push_back({"icon_mute", kIcon, 0, 0, Color::White(), [speaker](float x, float y, Color& c) {
                 c = Color::White();
                 const float u = x / kIcon, v = y / kIcon;
                 if (speaker(u, v)) return true;
                 const float du = u - 0.76f, dv = v - 0.5f;
                 // Two bars crossing at 45 degrees beside the cone.
                 const bool inside = std::abs(du) <= 0.17f && std::abs(dv) <= 0.17f;
                 return inside && (std::abs(du - dv) < 0.09f || std::abs(du + dv) < 0.09f);
               }});
  // A hand pointing up with its index finger: the "drag to steer" hint.
  s.push_back({"icon_hand", kIcon, 0, 0, Color::White(), [](float x, float y, Color& c) {
                 c = Color::White();
                 const float u = x / kIcon, v = y / kIcon;
                 const auto capsule = [&](float cu, float v0, float v1, float r) {
                   const float dv = v < v0 ? v0 - v : (v > v1 ? v - v1 : 0.0f);
                   return (u - cu) * (u - cu) + dv * dv <= r * r;
                 };
                 if (capsule(0.47f, 0.45f, 0.90f, 0.09f)) return true;  // the pointing finger
                 for (float cu : {0.63f, 0.76f})
                   if (capsule(cu, 0.32f, 0.52f, 0.065f)) return true;  // folded fingers
                 if (capsule(0.25f, 0.28f, 0.40f, 0.07f) && v > 0.2f) return true;  // the thumb
                 // The palm: a box of rounded corners.
                 const float qx = std::abs(u - 0.57f) - 0.17f, qy = std::abs(v - 0.26f) - 0.10f;
                 const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
                 return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) <= 0.10f;
               }});
  return s;
}

// 4x4 samples per texel: alpha is coverage, colour the mean of inside samples.
void Rasterize(const ShapeDef& shape, Image& image, int x0, int y0) {
  constexpr int kSub = 4;
  for (int ty = -kPad; ty < shape.size + kPad; ++ty) {
    for (int tx = -kPad; tx < shape.size + kPad; ++tx) {
      float r = 0, g = 0, b = 0;
      int inside = 0;
      if (tx >= 0 && ty >= 0 && tx < shape.size && ty < shape.size) {
        for (int sy = 0; sy < kSub; ++sy) {
          for (int sx = 0; sx < kSub; ++sx) {
            Color c;
            if (shape.sample(tx + (sx + 0.5f) / kSub, ty + (sy + 0.5f) / kSub, c)) {
              r += c.r, g += c.g, b += c.b;
              ++inside;
            }
          }
        }
      }
      Color out = shape.edge;
      out.a = 0;
      if (inside > 0) out = Color(r / inside, g / inside, b / inside, static_cast<float>(inside) / (kSub * kSub));
      image.SetPixel(x0 + tx, y0 + ty, out);
    }
  }
}

}  // namespace

SpriteAtlas::SpriteAtlas() {
  const std::vector<ShapeDef> shapes = Shapes();
  // Shelf packing, tallest first.
  std::vector<size_t> order(shapes.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return shapes[a].size > shapes[b].size; });
  struct Place {
    int x, y;
  };
  std::vector<Place> places(shapes.size());
  int penX = 0, penY = 0, shelf = 0;
  for (size_t i : order) {
    const int cell = shapes[i].size + 2 * kPad;
    if (penX + cell > kAtlasWidth) penX = 0, penY += shelf, shelf = 0;
    places[i] = {penX + kPad, penY + kPad};
    penX += cell;
    shelf = std::max(shelf, cell);
  }
  int height = 16;
  while (height < penY + shelf) height *= 2;

  Image image(kAtlasWidth, height, TextureFormat::RGBA8);
  image.Fill(Color(1, 1, 1, 0));
  for (size_t i = 0; i < shapes.size(); ++i) {
    const ShapeDef& d = shapes[i];
    Rasterize(d, image, places[i].x, places[i].y);
    Sprite s;
    s.name = d.name;
    s.sizePixels = Vector2(d.size, d.size);
    s.borderPixels = d.border;
    s.cornerPoints = d.cornerPoints;
    s.uv = {static_cast<float>(places[i].x) / kAtlasWidth, static_cast<float>(places[i].y) / height,
            static_cast<float>(d.size) / kAtlasWidth, static_cast<float>(d.size) / height};
    if (s.name == "rect") {
      // Sample the middle only: every tap of the filter reads opaque white.
      s.uv = {(places[i].x + d.size * 0.5f) / kAtlasWidth, (places[i].y + d.size * 0.5f) / height, 0, 0};
    }
    sprites_.push_back(std::move(s));
  }
  texture_ = std::make_shared<Texture>(std::move(image));
  for (Sprite& s : sprites_) s.texture = texture_;
}

const Sprite* SpriteAtlas::Find(std::string_view name) const {
  for (const Sprite& s : sprites_)
    if (s.name == name) return &s;
  return nullptr;
}

std::unique_ptr<Sprite> LoadPngSprite(const std::string& path, const std::string& name, std::string* error) {
  Image image = Image::ReadPNG(path, error);
  if (image.empty()) return nullptr;
  auto s = std::make_unique<Sprite>();
  s->name = name;
  s->uv = {0, 0, 1, 1};
  s->sizePixels = Vector2(image.width(), image.height());
  s->texture = std::make_shared<Texture>(std::move(image));
  return s;
}

void SliceSprite(const Sprite& sprite, const CanvasRect& r, float corner, std::vector<SpriteQuad>& out) {
  if (r.width <= 0 || r.height <= 0) return;
  const float c = std::min({corner, r.width * 0.5f, r.height * 0.5f});
  if (!sprite.nineSlice() || c <= 0) {
    out.push_back({r, sprite.uv});
    return;
  }
  const float bu = sprite.uv.width * sprite.borderPixels / sprite.sizePixels.x;
  const float bv = sprite.uv.height * sprite.borderPixels / sprite.sizePixels.y;
  const float xs[4] = {r.x, r.x + c, r.xMax() - c, r.xMax()};
  const float ys[4] = {r.y, r.y + c, r.yMax() - c, r.yMax()};
  const float us[4] = {sprite.uv.x, sprite.uv.x + bu, sprite.uv.xMax() - bu, sprite.uv.xMax()};
  const float vs[4] = {sprite.uv.y, sprite.uv.y + bv, sprite.uv.yMax() - bv, sprite.uv.yMax()};
  for (int j = 0; j < 3; ++j) {
    if (ys[j + 1] - ys[j] <= 0) continue;
    for (int i = 0; i < 3; ++i) {
      if (xs[i + 1] - xs[i] <= 0) continue;
      out.push_back({{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]}});
    }
  }
}

}  // namespace engine
