/*
 * Joins two static lookups into one label when the component starts, and does not refresh it
 * afterwards. With no graphics context and a failing uname call the label reads "Null-Unknown".
 */
#include "presentation/ShowSystemInfo.h"

#include <sys/utsname.h>

#include "engine/Reflect.h"
#include "engine/UI.h"
#include "engine/render/GraphicsContext.h"

std::string ShowSystemInfo::GraphicsDeviceType() {
  // Headless runs draw nothing, which is what "Null" says.
  return engine::GraphicsContext::Current() ? "OpenGLES3" : "Null";
}

std::string ShowSystemInfo::OperatingSystem() {
  utsname u{};
  if (uname(&u) != 0) return "Unknown";
  return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

void ShowSystemInfo::Start() {
  if (engine::Text* text = GetComponent<engine::Text>()) text->SetText(GraphicsDeviceType() + "-" + OperatingSystem());
}
