#pragma once
// Collects the UI of a frame as quads in a reference-resolution canvas and
// draws it in as few calls as possible: consecutive quads that share a
// texture, shader and clip rectangle become one draw. Solid quads use the
// glyph atlas's white corner, so panels and labels batch together.
// Building batches needs no GL (tests inspect batches() headless).
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Material.h"
#include "engine/render/CanvasRect.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/VertexArray.h"

namespace engine {

class Renderer;
class Texture;

enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };

struct TextStyle {
  float size = 36;  // canvas units per em line
  Color color = Color::White();
  TextAlignH alignH = TextAlignH::Center;
  TextAlignV alignV = TextAlignV::Middle;
};

class UiBatcher {
 public:
  struct Batch {
    std::shared_ptr<Texture> texture;  // null: the renderer's white texel
    bool singleChannel = false;        // drawn with the text shader
    bool clipped = false;
    CanvasRect clip;                   // canvas units
    size_t firstIndex = 0, indexCount = 0;
  };

  // Canvas scale follows the screen like a scaler that blends between
  // matching width (0) and height (1) in log space.
  explicit UiBatcher(Vector2 referenceResolution = {1080, 1920}, float matchWidthOrHeight = 0.5f);
  ~UiBatcher();
  UiBatcher(const UiBatcher&) = delete;
  UiBatcher& operator=(const UiBatcher&) = delete;

  void Begin(Vector2Int screenPixels);
  Vector2 canvasSize() const { return canvas_; }
  float scale() const { return scale_; }  // pixels per canvas unit
  Vector2 ScreenToCanvas(Vector2 pixels) const { return pixels / scale_; }

  void SetFont(const GlyphAtlas* atlas) { font_ = atlas; }
  void DrawQuad(const CanvasRect& r, Color color);
  void DrawImage(const CanvasRect& r, const std::shared_ptr<Texture>& texture, Color tint = Color::White(),
                 const CanvasRect& uv = {0, 0, 1, 1});
  // Lines split at '\n', placed in `box` by the style's alignment.
  void DrawText(std::string_view utf8, const CanvasRect& box, const TextStyle& style);
  // Clip rectangles nest (each is intersected with the one around it).
  void PushClip(const CanvasRect& r);
  void PopClip();

  // Uploads and draws everything since Begin(); returns the draw calls.
  int End(Renderer& renderer);
  const std::vector<Batch>& batches() const { return batches_; }
  size_t quadCount() const { return vertices_.size() / 4; }
  // Where quad `i` (in submission order) was placed, canvas units.
  CanvasRect quadBounds(size_t i) const {
    const Vertex& a = vertices_[i * 4];
    const Vertex& c = vertices_[i * 4 + 2];
    return {a.x, a.y, c.x - a.x, c.y - a.y};
  }

 private:
  struct Vertex {
    float x, y, u, v, r, g, b, a;
  };
  Batch& BatchFor(const std::shared_ptr<Texture>& texture, bool singleChannel);
  void AddQuad(const CanvasRect& r, const CanvasRect& uv, Color c);

  Vector2 reference_;
  float match_;
  Vector2 canvas_{0};
  float scale_ = 1;
  Vector2Int screen_{0, 0};
  const GlyphAtlas* font_ = nullptr;
  std::vector<CanvasRect> clips_;
  std::vector<Batch> batches_;
  std::vector<Vertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<std::string_view> lines_;  // DrawText's, kept so a frame allocates nothing
  Material uiMaterial_{"ui"}, textMaterial_{"text"};
  VertexArray vao_;
};

}  // namespace engine
