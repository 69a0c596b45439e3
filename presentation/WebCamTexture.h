#pragma once
// The picture of one device camera. This build has no camera capture: the
// device list is empty unless a test or port installs a source, and a started
// texture stays black at its requested size.
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "presentation/WebCamDevice.h"

class WebCamTexture : public engine::Texture {
 public:
  WebCamTexture(std::string deviceName, int requestedWidth, int requestedHeight);

  // The cameras this device has; empty on desktop and headless.
  static std::vector<WebCamDevice> devices();
  static inline std::function<std::vector<WebCamDevice>()> deviceSource;

  const std::string& deviceName() const { return deviceName_; }
  void Play() { playing_ = true; }
  void Stop() { playing_ = false; }
  bool isPlaying() const { return playing_; }

 private:
  std::string deviceName_;
  bool playing_ = false;
};
