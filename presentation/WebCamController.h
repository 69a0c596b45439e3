#pragma once
// Front-camera preview on a raw image, with mirror buttons. The preview's
// shader maps (u, v) to (uv_m.x + u * uv_m.z, uv_m.y + v * uv_m.w).
#include <memory>

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflect.h"
#include "engine/UI.h"
#include "presentation/WebCamTexture.h"

class WebCamController : public engine::Component {
 public:
  engine::Ref<engine::Text> logText;
  bool camAvailable = false;
  std::shared_ptr<WebCamTexture> webcamTexture;
  std::shared_ptr<engine::Material> material;
  engine::Vector4 uv_m{0, 0, 1, 1};

  static void Reflect(engine::Fields<WebCamController>& f);

  void Start() override;
  void Update() override;
  void FlipHorizontal();
  void FlipVertical();

 private:
  void SetLog(const char* text);
};
