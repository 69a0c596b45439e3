#include "engine/render/UiRenderer.h"

// How a frame of UI is drawn:
//  1. Canvases, active and enabled, by sortOrder then scene order (later ones
//     on top). Each lays out in UiLayoutFor(canvas, screen, safe area): width
//     matched, bottom-left origin, the safe area taken off the top of the
//     layout height (see UiLayout.h) - the same rectangles HitTest taps.
//  2. Inside a canvas, objects depth-first in child order, each object's own
//     graphics first (Image, RawImage, Slider fill, Text, Joystick), then its
//     children: children over parents, later siblings over earlier ones. A
//     ScrollRect clips its children to its rectangle.
//  3. Every graphic becomes a command (quads of one texture, or a text run)
//     with its screen bounds. Commands are then regrouped so that those of one
//     texture and clip draw together, but a command never moves across an
//     earlier one it overlaps with another texture (painter's order is kept
//     wherever it is visible). A menu is then a handful of draw calls: one
//     for all shapes (one sprite atlas), one per font atlas in use.
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

#include "engine/GameObject.h"
#include "engine/Joystick.h"
#include "engine/Log.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "engine/render/Gl.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprites.h"
#include "engine/render/UiBatcher.h"
#include "engine/render/UiLayout.h"

namespace engine {

namespace {

// Glyph atlases are made at these pixel sizes; text uses the smallest one at
// least as large as it is drawn, so glyphs are only ever scaled down (by at
// most half), which keeps them sharp without mipmaps.
constexpr int kFontSizes[] = {16, 32, 64, 128, 256};
// Past this many commands the regrouping (quadratic) is skipped.
constexpr size_t kMaxRegroup = 1500;

struct Command {
  std::shared_ptr<Texture> texture;  // of the quads, or the font atlas
  int clip = -1;                     // index into clips_, -1 none
  CanvasRect bounds;                 // screen area it may touch, batcher units
  size_t firstQuad = 0, quadCount = 0;
  Color color;
  // A text run when font is set.
  const GlyphAtlas* font = nullptr;
  std::string_view text;
  CanvasRect box;
  TextStyle style;
  int depth = 0;
  int key = 0;
  size_t order = 0;  // submission, the last sort key (a stable sort would allocate)
};

float Luminance(const Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

Color Darken(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// A button that cannot be tapped: mostly grey, dimmer, a little see-through.
Color Greyed(Color c) {
  const float l = Luminance(c) * 0.7f + 0.15f;
  return {c.r + (l - c.r) * 0.85f, c.g + (l - c.g) * 0.85f, c.b + (l - c.b) * 0.85f, c.a * 0.7f};
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

bool Overlap(const CanvasRect& a, const CanvasRect& b, float e) {
  return a.x < b.xMax() + e && b.x < a.xMax() + e && a.y < b.yMax() + e && b.y < a.yMax() + e;
}

bool Empty(const CanvasRect& r) { return r.width <= 0 || r.height <= 0; }

TextAlignH AlignOf(TextAlignment a) {
  switch (a) {
    case TextAlignment::Left: return TextAlignH::Left;
    case TextAlignment::Right: return TextAlignH::Right;
    case TextAlignment::Center: break;
  }
  return TextAlignH::Center;
}

}  // namespace

struct UiRenderer::Impl {
  explicit Impl(Renderer& r) : renderer(r) {}

  Renderer& renderer;
  // Reference width 1080 matched by width: its units are the points of a
  // 1080-wide canvas; other canvases convert by k.
  UiBatcher batcher{{1080, 1920}, 0};
  std::unique_ptr<SpriteAtlas> atlas;
  std::map<std::pair<bool, int>, std::unique_ptr<GlyphAtlas>> fonts;
  bool fontFailed[2] = {false, false};
  std::unordered_map<std::string, std::unique_ptr<Sprite>> pngs;  // by file; null: none there
  std::set<std::string> warned;
  std::string assetDir;

  // Per frame.
  float k = 1;           // batcher units per canvas point of the canvas being walked
  float pixel = 1;       // one screen pixel in batcher units
  CanvasRect screen;     // batcher units
  std::vector<CanvasRect> clips;
  std::vector<int> clipStack;
  std::vector<Command> commands;
  std::vector<SpriteQuad> quads;
  std::vector<std::pair<const Texture*, int>> regroupKeys;
  std::vector<Canvas*> canvases;

  CanvasRect ToUnits(const Rect& r) const { return {r.x * k, r.y * k, r.w * k, r.h * k}; }

  const GlyphAtlas* FontFor(bool bold, float pixels) {
    int size = kFontSizes[std::size(kFontSizes) - 1];
    for (int s : kFontSizes) {
      if (s >= pixels * 0.95f) {
        size = s;
        break;
      }
    }
    auto& slot = fonts[{bold, size}];
    if (!slot && !fontFailed[bold]) {
      std::string error;
      slot = GlyphAtlas::Load(GlyphAtlas::DefaultFontPath(bold), size, &error);
      if (!slot) {
        fontFailed[bold] = true;
        Log::Warning("UI: text is not drawn: " + error);
      }
    }
    return slot.get();
  }

  const Sprite& SpriteFor(const std::string& name, const GameObject& go) {
    if (name.empty()) return atlas->rect();
    if (const Sprite* s = atlas->Find(name)) return *s;
    const std::string file = assetDir + "/sprites/" + name + ".png";
    auto it = pngs.find(file);
    if (it == pngs.end()) {
      std::unique_ptr<Sprite> png;
      std::error_code ec;
      if (!assetDir.empty() && std::filesystem::is_regular_file(file, ec)) {
        std::string error;
        png = LoadPngSprite(file, name, &error);
        if (!png) Log::Warning("UI: sprite \"" + name + "\": " + error);
      }
      it = pngs.emplace(file, std::move(png)).first;
    }
    if (it->second) return *it->second;
    const std::string path = go.Path();
    if (warned.insert(path + "\n" + name).second) {
      std::string known;
      for (const Sprite& s : atlas->sprites()) known += (known.empty() ? "" : ", ") + s.name;
      Log::Warning("UI: Image on " + path + " names an unknown sprite \"" + name + "\"; drawing it as \"rect\". Use one of " +
                   known + ", or add assets/sprites/" + name + ".png");
    }
    return atlas->rect();
  }

  // Bounds clipped by the current clip; false when nothing would show.
  bool Place(Command& c) {
    c.clip = clipStack.empty() ? -1 : clipStack.back();
    if (c.clip >= 0) c.bounds = c.bounds.Intersect(clips[c.clip]);
    c.bounds = c.bounds.Intersect(screen);
    return !Empty(c.bounds);
  }

  void AddSprite(const Sprite& sprite, const CanvasRect& r, Color color) {
    if (color.a <= 0 || Empty(r)) return;
    Command c;
    c.texture = sprite.texture;
    c.bounds = r;
    c.color = color;
    if (!Place(c)) return;
    c.firstQuad = quads.size();
    SliceSprite(sprite, r, sprite.cornerPoints * k, quads);
    c.quadCount = quads.size() - c.firstQuad;
    commands.push_back(std::move(c));
  }

  void AddTexture(const std::shared_ptr<Texture>& texture, const CanvasRect& r, Color color) {
    if (color.a <= 0 || Empty(r)) return;
    Command c;
    c.texture = texture;
    c.bounds = r;
    c.color = color;
    if (!Place(c)) return;
    c.firstQuad = quads.size();
    quads.push_back({r, {0, 0, 1, 1}});
    c.quadCount = 1;
    commands.push_back(std::move(c));
  }

  // Width of the widest line and height of the block, in units of `size`.
  static Vector2 Measure(const GlyphAtlas& font, std::string_view text, float size, int* lineCount = nullptr) {
    const float s = size / static_cast<float>(font.pixelSize());
    float width = 0;
    int lines = 0;
    for (size_t start = 0;;) {
      const size_t nl = text.find('\n', start);
      width = std::max(width, font.MeasureLine(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start)));
      ++lines;
      if (nl == std::string_view::npos) break;
      start = nl + 1;
    }
    if (lineCount) *lineCount = lines;
    return {width * s, (font.lineHeight() * (lines - 1) + font.ascent() - font.descent()) * s};
  }

  // The factor (<= 1) that makes a block measuring `m` fit the box.
  static float FitFactor(Vector2 m, const CanvasRect& box) {
    float f = 1;
    if (m.x > box.width && m.x > 0) f = std::min(f, box.width / m.x);
    if (m.y > box.height && m.y > 0) f = std::min(f, box.height / m.y);
    return f;
  }

  void AddText(const Text& t, const CanvasRect& box, Color color) {
    if (t.text.empty() || color.a <= 0 || t.fontSize <= 0 || Empty(box)) return;
    const float unitsToPixels = 1.0f / pixel;
    float size = t.fontSize * k;
    const GlyphAtlas* font = FontFor(t.bold, size * unitsToPixels);
    if (!font) return;
    Vector2 m = Measure(*font, t.text, size);
    if (const float f = FitFactor(m, box); f < 1) {
      // Too big for its rectangle: shrink to fit, with the atlas of the final size.
      size *= f;
      font = FontFor(t.bold, size * unitsToPixels);
      if (!font) return;
      m = Measure(*font, t.text, size);
      const float again = FitFactor(m, box);
      size *= again;
      m *= again;
    }
    Command c;
    c.texture = font->texture();
    c.font = font;
    c.text = t.text;
    c.box = box;
    c.style.size = size;
    c.style.color = color;
    c.style.alignH = AlignOf(t.alignment);
    c.style.alignV = TextAlignV::Middle;
    // Where the batcher will put the run (it centres the block vertically and
    // aligns each line), padded for glyphs that overhang their advance.
    float x = box.x;
    if (c.style.alignH == TextAlignH::Center) x = box.x + (box.width - m.x) * 0.5f;
    if (c.style.alignH == TextAlignH::Right) x = box.xMax() - m.x;
    const float pad = size * 0.15f;
    c.bounds = {x - pad, box.y + (box.height - m.y) * 0.5f - pad, m.x + 2 * pad, m.y + 2 * pad};
    if (!Place(c)) return;
    commands.push_back(std::move(c));
  }

  void PushClip(const CanvasRect& r) {
    const CanvasRect clip = clipStack.empty() ? r : clips[clipStack.back()].Intersect(r);
    int id = -1;
    for (size_t i = 0; i < clips.size(); ++i)
      if (clips[i] == clip) id = static_cast<int>(i);
    if (id < 0) {
      id = static_cast<int>(clips.size());
      clips.push_back(clip);
    }
    clipStack.push_back(id);
  }

  void DrawGraphics(const GameObject& go, const Rect& rect) {
    const CanvasRect r = ToUnits(rect);
    // A button changes the look of the graphics on its own object.
    enum class Look { Normal, Pressed, Greyed } look = Look::Normal;
    if (const Button* b = go.GetComponent<Button>(); b && b->enabled())
      look = !b->interactable ? Look::Greyed : b->pressed() ? Look::Pressed : Look::Normal;
    const auto styled = [look](Color c) {
      return look == Look::Greyed ? Greyed(c) : look == Look::Pressed ? Darken(c, 0.75f) : c;
    };
    const UIImage* image = go.GetComponent<UIImage>();
    if (image && !image->enabled()) image = nullptr;
    if (image) AddSprite(SpriteFor(image->sprite, go), r, styled(image->color));
    if (const RawImage* raw = go.GetComponent<RawImage>(); raw && raw->enabled()) {
      const std::shared_ptr<Texture> tex = raw->material ? raw->material->GetTexture("_MainTex") : nullptr;
      const Color tint = raw->material ? Multiply(raw->color, raw->material->color) : raw->color;
      if (tex)
        AddTexture(tex, r, styled(tint));
      else
        AddSprite(atlas->rect(), r, styled(tint));
    }
    if (const Slider* s = go.GetComponent<Slider>(); s && s->enabled()) {
      const float v = s->normalizedValue();
      if (v > 0) {
        // Inside the background, a lighter or accent bar filled from the left.
        const Color bg = image ? image->color : Color(0, 0, 0, 0);
        const Color fill = Luminance(bg) > 0.35f && bg.a > 0.5f
                               ? Color(bg.r + (1 - bg.r) * 0.45f, bg.g + (1 - bg.g) * 0.45f, bg.b + (1 - bg.b) * 0.45f, 1)
                               : Color(1.0f, 0.82f, 0.25f, 1);
        const Sprite& sprite = image ? SpriteFor(image->sprite, go) : *atlas->Find("rounded");
        const float inset = std::min(4.0f * k, std::min(r.width, r.height) * 0.1f);
        CanvasRect f{r.x + inset, r.y + inset, (r.width - 2 * inset) * v, r.height - 2 * inset};
        AddSprite(sprite, f, styled(fill));
      }
    }
    if (const Text* t = go.GetComponent<Text>(); t && t->enabled()) AddText(*t, r, styled(t->color));
    if (const Joystick* j = go.GetComponent<Joystick>(); j && j->enabled() && j->active() && j->radius > 0) {
      const Sprite& circle = *atlas->Find("circle");
      const float rad = j->radius * k, knob = rad * 0.42f;
      const Vector2 c = j->center() * k, n = j->knob() * k;
      AddSprite(circle, {c.x - rad, c.y - rad, 2 * rad, 2 * rad}, Color(1, 1, 1, 0.22f));
      AddSprite(circle, {n.x - knob, n.y - knob, 2 * knob, 2 * knob}, Color(1, 1, 1, 0.7f));
    }
  }

  void Walk(const GameObject& go, const Rect& parent, bool isCanvas) {
    if (!isCanvas && (!go.activeSelf() || go.GetComponent<Canvas>())) return;  // a nested canvas draws in its own turn
    Rect rect = parent;
    const UIRect* ui = isCanvas ? nullptr : go.GetComponent<UIRect>();
    if (ui) rect = ui->Resolve(parent);
    DrawGraphics(go, rect);
    const bool clip = ui && go.GetComponent<ScrollRect>();
    if (clip) PushClip(ToUnits(rect));
    for (const Transform* child : go.transform().children()) Walk(child->gameObject(), rect, false);
    if (clip) clipStack.pop_back();
  }

  // Depth per command: above every earlier command it overlaps, on the same
  // level as one with the same texture and clip. Sorting by (depth, key,
  // submission) then keeps every overlapping pair in order.
  void Regroup() {
    std::vector<std::pair<const Texture*, int>>& keys = regroupKeys;
    keys.clear();
    for (Command& c : commands) {
      const std::pair<const Texture*, int> key{c.texture.get(), c.clip};
      auto it = std::find(keys.begin(), keys.end(), key);
      c.key = static_cast<int>(it - keys.begin());
      if (it == keys.end()) keys.push_back(key);
    }
    if (commands.size() > kMaxRegroup || keys.size() < 2) return;
    for (size_t i = 0; i < commands.size(); ++i) {
      Command& c = commands[i];
      for (size_t j = 0; j < i; ++j) {
        const Command& o = commands[j];
        if (!Overlap(c.bounds, o.bounds, pixel)) continue;
        c.depth = std::max(c.depth, o.depth + (o.key == c.key ? 0 : 1));
      }
    }
    for (size_t i = 0; i < commands.size(); ++i) commands[i].order = i;
    std::sort(commands.begin(), commands.end(), [](const Command& a, const Command& b) {
      if (a.depth != b.depth) return a.depth < b.depth;
      return a.key != b.key ? a.key < b.key : a.order < b.order;
    });
  }

  void Emit() {
    int current = -1;
    for (const Command& c : commands) {
      if (c.clip != current) {
        if (current >= 0) batcher.PopClip();
        if (c.clip >= 0) batcher.PushClip(clips[c.clip]);
        current = c.clip;
      }
      if (c.font) {
        batcher.SetFont(c.font);
        batcher.DrawText(c.text, c.box, c.style);
      } else {
        for (size_t q = c.firstQuad; q < c.firstQuad + c.quadCount; ++q)
          batcher.DrawImage(quads[q].rect, c.texture, c.color, quads[q].uv);
      }
    }
    if (current >= 0) batcher.PopClip();
  }
};

UiRenderer::UiRenderer(Renderer& renderer) : impl_(std::make_unique<Impl>(renderer)) {}
UiRenderer::~UiRenderer() = default;

int UiRenderer::Draw(World& world, Vector2Int screenPixels, float safeAreaTopPixels) {
  if (!GraphicsContext::Current() || screenPixels.x <= 0 || screenPixels.y <= 0) return 0;
  Impl& m = *impl_;
  if (!m.atlas) m.atlas = std::make_unique<SpriteAtlas>();
  m.assetDir = world.assetDir();
  m.batcher.Begin(screenPixels);
  m.pixel = 1.0f / m.batcher.scale();
  m.screen = {0, 0, m.batcher.canvasSize().x, m.batcher.canvasSize().y};
  m.clips.clear();
  m.clipStack.clear();
  m.commands.clear();
  m.quads.clear();

  std::vector<Canvas*>& canvases = m.canvases;
  world.FindObjectsOfType(canvases);
  // By sort order, found order among equals: an insertion sort, as a stable
  // sort would allocate (and a scene has a few canvases).
  for (size_t i = 1; i < canvases.size(); ++i)
    for (size_t j = i; j > 0 && canvases[j]->sortOrder < canvases[j - 1]->sortOrder; --j)
      std::swap(canvases[j], canvases[j - 1]);
  for (Canvas* canvas : canvases) {
    if (!canvas->enabled() || canvas->referenceResolution.x <= 0) continue;
    const UiLayout layout = UiLayoutFor(*canvas, Vector2(screenPixels), safeAreaTopPixels);
    m.k = layout.scale / m.batcher.scale();
    if (std::abs(m.k - 1) < 1e-4f) m.k = 1;  // the usual 1080-wide canvas: units are its points exactly
    m.Walk(canvas->gameObject(), Rect{0, 0, layout.canvasSize.x, layout.canvasSize.y}, true);
  }
  if (m.commands.empty()) return 0;
  m.Regroup();
  m.Emit();
  glViewport(0, 0, screenPixels.x, screenPixels.y);
  return m.batcher.End(m.renderer);
}

}  // namespace engine
