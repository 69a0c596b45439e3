/*
 * Turns UI draw calls into one shared vertex and index array plus a list of batches, each a
 * contiguous index range with one texture, shader kind and clip. Begin() sets the canvas scale and
 * empties the lists, the draw methods choose a batch through BatchFor() and then append with
 * AddQuad(), and End() streams the arrays once and issues one draw per non-empty batch. Batches
 * are drawn in submission order, so later quads cover earlier ones.
 */
#include "engine/render/UiBatcher.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Gl.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Renderer.h"

namespace engine {

UiBatcher::UiBatcher(Vector2 referenceResolution, float matchWidthOrHeight)
    : reference_(referenceResolution), match_(Clamp01(matchWidthOrHeight)) {}

UiBatcher::~UiBatcher() = default;

void UiBatcher::Begin(Vector2Int screenPixels) {
  screen_ = screenPixels;
  // At least one pixel, so a zero-sized screen never reaches log2 as 0.
  const float sw = std::max(1, screenPixels.x), sh = std::max(1, screenPixels.y);
  const float logW = std::log2(sw / reference_.x), logH = std::log2(sh / reference_.y);
  // Blending logarithms gives a geometric mean of the two ratios. With a 1080x1920 reference, a
  // 2160x1920 screen and match 0.5, the logs are 1 and 0, so the scale is 2^0.5, about 1.41.
  scale_ = std::exp2(logW + (logH - logW) * match_);
  canvas_ = Vector2(sw, sh) / scale_;
  clips_.clear();
  batches_.clear();
  vertices_.clear();
  indices_.clear();
}

// Compares with the last batch only: joining an older one would draw the new quad beneath whatever
// came in between.
UiBatcher::Batch& UiBatcher::BatchFor(const std::shared_ptr<Texture>& texture, bool singleChannel) {
  const bool clipped = !clips_.empty();
  const CanvasRect clip = clipped ? clips_.back() : CanvasRect{};
  if (!batches_.empty()) {
    Batch& last = batches_.back();
    if (last.texture == texture && last.singleChannel == singleChannel && last.clipped == clipped &&
        (!clipped || last.clip == clip)) {
      return last;
    }
  }
  Batch b;
  b.texture = texture;
  b.singleChannel = singleChannel;
  b.clipped = clipped;
  b.clip = clip;
  b.firstIndex = indices_.size();
  batches_.push_back(b);
  return batches_.back();
}

// Counts its indices on the last batch, so BatchFor() must have run first. Corners go bottom-left,
// top-left, top-right, bottom-right; quadBounds() relies on the first and third being opposite.
void UiBatcher::AddQuad(const CanvasRect& r, const CanvasRect& uv, Color c) {
  const uint32_t base = static_cast<uint32_t>(vertices_.size());
  vertices_.push_back({r.x, r.y, uv.x, uv.y, c.r, c.g, c.b, c.a});
  vertices_.push_back({r.x, r.yMax(), uv.x, uv.yMax(), c.r, c.g, c.b, c.a});
  vertices_.push_back({r.xMax(), r.yMax(), uv.xMax(), uv.yMax(), c.r, c.g, c.b, c.a});
  vertices_.push_back({r.xMax(), r.y, uv.xMax(), uv.y, c.r, c.g, c.b, c.a});
  indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  batches_.back().indexCount += 6;
}

void UiBatcher::DrawQuad(const CanvasRect& r, Color color) {
  if (font_) {
    // Join a text batch on the atlas's white corner.
    BatchFor(font_->texture(), true);
    const Vector2 w = font_->whiteUV();
    // A zero-sized uv rectangle makes all four corners sample the same point.
    AddQuad(r, {w.x, w.y, 0, 0}, color);
  } else {
    BatchFor(nullptr, false);
    AddQuad(r, {0, 0, 1, 1}, color);
  }
}

void UiBatcher::DrawImage(const CanvasRect& r, const std::shared_ptr<Texture>& texture, Color tint,
                          const CanvasRect& uv) {
  BatchFor(texture, texture && texture->format() != TextureFormat::RGBA8);
  AddQuad(r, uv, tint);
}

void UiBatcher::DrawText(std::string_view utf8, const CanvasRect& box, const TextStyle& style) {
  if (!font_ || utf8.empty()) return;
  const float s = style.size / static_cast<float>(font_->pixelSize());
  std::vector<std::string_view>& lines = lines_;
  // The views point into the caller's text and are only used during this call; clear() keeps the
  // capacity.
  lines.clear();
  for (size_t start = 0;;) {
    const size_t nl = utf8.find('\n', start);
    lines.push_back(utf8.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  const float lineH = font_->lineHeight() * s;
  const float ascent = font_->ascent() * s;
  // From the first line's ascent to the last line's descent. With line height 50, ascent 30,
  // descent -10 and two lines it is 50 + 40 = 90; centred in a box from 0 to 200, top is 145 and
  // the baselines are 115 and 65.
  const float blockH = lineH * static_cast<float>(lines.size() - 1) + (font_->ascent() - font_->descent()) * s;
  float top = box.yMax();  // of the first line's ascent
  if (style.alignV == TextAlignV::Middle) top = box.y + (box.height + blockH) * 0.5f;
  if (style.alignV == TextAlignV::Bottom) top = box.y + blockH;
  // One call serves the whole text, as nothing in the loop changes texture or clip. Text without
  // visible glyphs can leave an empty batch, which End() skips.
  BatchFor(font_->texture(), true);
  for (size_t li = 0; li < lines.size(); ++li) {
    const float width = font_->MeasureLine(lines[li]) * s;
    float pen = box.x;
    if (style.alignH == TextAlignH::Center) pen = box.x + (box.width - width) * 0.5f;
    if (style.alignH == TextAlignH::Right) pen = box.xMax() - width;
    const float baseline = top - ascent - lineH * static_cast<float>(li);
    char32_t prev = 0;
    const std::string_view line = lines[li];
    for (size_t i = 0; i < line.size();) {
      // Advances i past the bytes it decodes; the loop header has no step of its own.
      const char32_t cp = NextCodepoint(line, i);
      if (prev) pen += font_->Kerning(prev, cp) * s;
      const GlyphAtlas::Glyph& g = font_->Find(cp);
      // Glyphs without area, such as a space, add no quad but still move the pen.
      if (g.size.x > 0) {
        const CanvasRect quad{pen + g.offset.x * s, baseline + g.offset.y * s, g.size.x * s, g.size.y * s};
        AddQuad(quad, {g.uvMin.x, g.uvMin.y, g.uvMax.x - g.uvMin.x, g.uvMax.y - g.uvMin.y}, style.color);
      }
      pen += g.advance * s;
      prev = cp;
    }
  }
}

// Each entry is already cut by those around it, so BatchFor() needs only the top one.
void UiBatcher::PushClip(const CanvasRect& r) { clips_.push_back(clips_.empty() ? r : clips_.back().Intersect(r)); }

void UiBatcher::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
}

int UiBatcher::End(Renderer& renderer) {
  GraphicsContext* ctx = GraphicsContext::Current();
  if (!ctx || indices_.empty()) return 0;
  // Each entry is location, float count and offset in floats; together they cover the 8 floats of
  // Vertex in order.
  vao_.Bind({{kAttribPosition, 2, 0}, {kAttribUV, 2, 2}, {kAttribColor, 4, 4}}, sizeof(Vertex) / sizeof(float));
  VertexArray::Stream(vertices_.data(), vertices_.size() * sizeof(Vertex), indices_.data(), indices_.size());
  // Puts the origin at the bottom left with y upwards, which also matches the scissor rectangle's
  // window coordinates.
  const Matrix4 toClip = glm::ortho(0.0f, canvas_.x, 0.0f, canvas_.y, -1.0f, 1.0f);
  int calls = 0;
  for (const Batch& b : batches_) {
    if (b.indexCount == 0) continue;
    Material& m = b.singleChannel ? textMaterial_ : uiMaterial_;
    m.SetTexture("_MainTex", b.texture ? b.texture : nullptr);
    Shader* shader = renderer.BindPass(m, 0, Matrix4(1.0f));
    if (!shader) continue;
    shader->SetMatrix("_CanvasToClip", toClip);
    if (b.clipped) {
      glEnable(GL_SCISSOR_TEST);
      // Rounds outwards so partly covered edge pixels are kept: 10.4 to 20.2 becomes 10 to 21, a
      // width of 11.
      const int x0 = static_cast<int>(std::floor(b.clip.x * scale_)), y0 = static_cast<int>(std::floor(b.clip.y * scale_));
      const int x1 = static_cast<int>(std::ceil(b.clip.xMax() * scale_)), y1 = static_cast<int>(std::ceil(b.clip.yMax() * scale_));
      // A disjoint clip may come out with a negative size, which glScissor rejects as an error;
      // zero draws nothing.
      glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else {
      // Scissor state persists between draws, so an unclipped batch must switch off what an
      // earlier one enabled.
      glDisable(GL_SCISSOR_TEST);
    }
    glBindVertexArray(vao_.id());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(b.firstIndex * sizeof(uint32_t)));
    renderer.CountDrawCall(static_cast<int64_t>(b.indexCount / 3));
    ++calls;
  }
  // Left enabled, the scissor would also restrict later draws and clears.
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  // The materials are kept for the next frame, not the textures.
  uiMaterial_.SetTexture("_MainTex", nullptr);
  textMaterial_.SetTexture("_MainTex", nullptr);
  return calls;
}

}  // namespace engine
