/*
 * Raises a requested width or height below 1 to 1, and lists cameras through deviceSource, giving
 * an empty list when none is installed.
 */
#include "presentation/WebCamTexture.h"

#include <algorithm>

WebCamTexture::WebCamTexture(std::string deviceName, int requestedWidth, int requestedHeight)
    : engine::Texture(std::max(requestedWidth, 1), std::max(requestedHeight, 1), engine::TextureFormat::RGBA8),
      deviceName_(std::move(deviceName)) {}

std::vector<WebCamDevice> WebCamTexture::devices() {
  return deviceSource ? deviceSource() : std::vector<WebCamDevice>{};
}
