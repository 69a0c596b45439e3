#pragma once
// Puts "<graphics interface>-<operating system>" into the text on its object.
#include <string>

#include "engine/Component.h"

class ShowSystemInfo : public engine::Component {
 public:
  void Start() override;
  // What the label shows, from the current graphics context and uname.
  static std::string GraphicsDeviceType();
  static std::string OperatingSystem();
};
