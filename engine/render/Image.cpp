/*
 * Stores pixels as tightly packed 8-bit rows, bottom row first, and converts them to and from PNG.
 * The stb reader and writer are compiled into this translation unit. Flipping happens only at the
 * PNG boundary, so pixel access and row() share one orientation. WritePNG encodes fully in memory
 * through EncodeToPNG before it touches the disk.
 */
#include "engine/render/Image.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

// Static: the tests' own PNG readers carry their copy of stb_image too.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

namespace {
// Clamping first keeps the cast from wrapping, and rounding makes byte values survive a round trip
// through Color: 0.5 gives 127.5, stored as 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

// Callback for stb's writer; it appends, so output arriving in several pieces is kept in order.
void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* p = static_cast<const uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}
}  // namespace

// Negative sizes become 0, giving an empty image. Pixels start as zero bytes, which is transparent
// black in RGBA8.
Image::Image(int width, int height, TextureFormat format)
    : width_(std::max(0, width)), height_(std::max(0, height)), format_(format) {
  pixels_.assign(static_cast<size_t>(width_) * height_ * channels(), 0);
}

// Reading outside the image throws, while SetPixel ignores such writes, so shapes may be drawn
// over the edge.
Color Image::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    throw std::out_of_range("Image::GetPixel(" + std::to_string(x) + ", " + std::to_string(y) +
                            ") is outside the " + std::to_string(width_) + "x" + std::to_string(height_) +
                            " image; clamp the coordinates first");
  }
  const uint8_t* p = row(y) + static_cast<size_t>(x) * channels();
  switch (format_) {
    case TextureFormat::RGBA8: return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    case TextureFormat::R8: return {p[0] / 255.0f, p[0] / 255.0f, p[0] / 255.0f, 1.0f};
    case TextureFormat::Alpha8: return {0, 0, 0, p[0] / 255.0f};
  }
  return {};
}

void Image::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = row(y) + static_cast<size_t>(x) * channels();
  switch (format_) {
    case TextureFormat::RGBA8:
      p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b), p[3] = ToByte(c.a);
      break;
    case TextureFormat::R8: p[0] = ToByte(c.r); break;
    case TextureFormat::Alpha8: p[0] = ToByte(c.a); break;
  }
}

// Converts the colour once through SetPixel, then copies that pixel's bytes over the rest,
// whatever the format.
void Image::Fill(Color c) {
  if (empty()) return;
  SetPixel(0, 0, c);
  const int n = channels();
  for (size_t i = n; i < pixels_.size(); i += n) std::copy_n(pixels_.begin(), n, pixels_.begin() + i);
}

Image Image::ReadPNG(const std::string& path, std::string* error) {
  int w = 0, h = 0, n = 0;
  // The 4 makes stb expand any PNG to RGBA, so the buffer is w * h * 4 bytes whatever channel
  // count n reports.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    if (error) *error = "cannot read " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown error");
    return {};
  }
  Image image(w, h, TextureFormat::RGBA8);
  // PNG rows run top-down; images of the render layer run bottom-up.
  for (int y = 0; y < h; ++y) std::copy_n(data + static_cast<size_t>(h - 1 - y) * w * 4, w * 4, image.row(y));
  stbi_image_free(data);
  return image;
}

std::vector<uint8_t> Image::EncodeToPNG() const {
  std::vector<uint8_t> out;
  if (empty()) return out;
  // stb writes top-down; our rows are bottom-up.
  stbi_flip_vertically_on_write(1);
  stbi_write_png_to_func(AppendBytes, &out, width_, height_, channels(), pixels_.data(), width_ * channels());
  return out;
}

bool Image::WritePNG(const std::string& path, std::string* error) const {
  // Encoding comes before opening, so an empty image does not truncate a file already at `path`.
  const std::vector<uint8_t> bytes = EncodeToPNG();
  if (bytes.empty()) {
    if (error) *error = "cannot write " + path + ": the image is empty; read a render texture back first";
    return false;
  }
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) {
    if (error) *error = "cannot open " + path + " for writing; check that its folder exists and is writable";
    return false;
  }
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!f) {
    if (error) *error = "writing " + path + " failed part way; check the free disk space";
    return false;
  }
  return true;
}

}  // namespace engine
