#pragma once
// A CPU image, rows bottom-up like GL reads them (row 0 is the bottom row,
// matching texture coordinate v = 0). PNG output flips to the usual top-down.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/render/TextureFormat.h"

namespace engine {

class Image {
 public:
  Image() = default;
  Image(int width, int height, TextureFormat format);

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  int channels() const { return BytesPerPixel(format_); }
  bool empty() const { return width_ == 0 || height_ == 0; }

  std::vector<uint8_t>& pixels() { return pixels_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  uint8_t* row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_ * channels(); }
  const uint8_t* row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_ * channels(); }

  // Single-channel images answer (v, v, v, 1) for R8 and (0, 0, 0, v) for Alpha8.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  void Fill(Color c);

  // Reads a PNG as RGBA8, rows bottom-up like every image here; an empty
  // image and *error naming the file and the reason when it cannot.
  static Image ReadPNG(const std::string& path, std::string* error = nullptr);
  // PNG bytes (8-bit, grey for one channel, RGBA otherwise).
  std::vector<uint8_t> EncodeToPNG() const;
  // Writes EncodeToPNG() to `path`; returns false and fills *error on failure.
  bool WritePNG(const std::string& path, std::string* error = nullptr) const;

 private:
  int width_ = 0, height_ = 0;
  TextureFormat format_ = TextureFormat::RGBA8;
  std::vector<uint8_t> pixels_;
};

}  // namespace engine
