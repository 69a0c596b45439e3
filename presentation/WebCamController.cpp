#include "presentation/WebCamController.h"

#include <SDL.h>

#include "engine/FieldCodecs.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/World.h"

void WebCamController::Reflect(engine::Fields<WebCamController>& f) {
  f.Field("logText", &WebCamController::logText)
      .Method("FlipHorizontal", &WebCamController::FlipHorizontal)
      .Method("FlipVertical", &WebCamController::FlipVertical);
}

namespace {
// The preview asks for a camera picture the size of the screen; 540x960 is
// the window this game opens.
constexpr int kScreenWidth = 540;
constexpr int kScreenHeight = 960;
}  // namespace

void WebCamController::SetLog(const char* text) {
  if (logText) logText->SetText(text);
}

void WebCamController::Start() {
  const std::vector<WebCamDevice> cams = WebCamTexture::devices();
  if (cams.empty()) {
    SetLog("No camera detected");
    camAvailable = false;
    return;
  }
  for (const WebCamDevice& d : cams) {
    if (!d.isFrontFacing) continue;
    SetLog("Detect front camera");
    webcamTexture = std::make_shared<WebCamTexture>(d.name, kScreenWidth, kScreenHeight);
  }
  if (!webcamTexture) return;
  webcamTexture->Play();
  engine::RawImage* image = GetComponent<engine::RawImage>();
  if (!image) {
    engine::Log::Error("WebCamController on " + gameObject().Path() + ": no RawImage on the object to show the camera");
    return;
  }
  // Our own copy, so the mirror state stays on this preview.
  image->material = image->material ? image->material->Clone() : std::make_shared<engine::Material>("unlit");
  material = image->material;
  material->SetTexture("_MainTex", webcamTexture);
  uv_m = engine::Vector4(0, 0, 1, 1);
  material->SetVector("uv_m", uv_m);
}

void WebCamController::Update() {
  if (engine::Input::GetKeyDown(engine::Key::Escape)) {
    // The window loop ends on a quit event; headless there is no loop to end.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
}

void WebCamController::FlipHorizontal() {
  if (!material) return;  // no preview started: nothing to mirror
  if (uv_m.x == 0) {
    uv_m.z = -1;
    uv_m.x = 1;
  } else {
    uv_m.z = 1;
    uv_m.x = 0;
  }
  material->SetVector("uv_m", uv_m);
}

void WebCamController::FlipVertical() {
  if (!material) return;
  if (uv_m.y == 0) {
    uv_m.w = -1;
    uv_m.y = 1;
  } else {
    uv_m.w = 1;
    uv_m.y = 0;
  }
  material->SetVector("uv_m", uv_m);
}
