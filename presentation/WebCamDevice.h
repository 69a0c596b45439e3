#pragma once
// One camera of the device, as the camera list reports it.
#include <string>

struct WebCamDevice {
  std::string name;
  bool isFrontFacing = false;
};
