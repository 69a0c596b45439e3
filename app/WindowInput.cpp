#include "app/WindowInput.h"

#include "engine/World.h"

namespace app {

void WindowInput::SetScreen(engine::Vector2 pixels, float pixelsPerPoint) {
  screen_ = pixels;
  pixelsPerPoint_ = pixelsPerPoint;
  engine::Input::SetScreenSize(screen_);
}

void WindowInput::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      usedTouch_ = true;
      const engine::Vector2 p(e.tfinger.x * screen_.x, (1.0f - e.tfinger.y) * screen_.y);
      const int id = FingerIndex(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) break;
      if (e.type == SDL_FINGERDOWN) Down(id, p);
      else if (e.type == SDL_FINGERMOTION) engine::Input::SetTouch(id, engine::TouchPhase::Moved, p);
      else {
        Up(id, p);
        fingers_.erase(e.tfinger.fingerId);
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touch screens also send mouse events; the touch is what counts.
      if (e.button.which == SDL_TOUCH_MOUSEID || usedTouch_ || e.button.button != SDL_BUTTON_LEFT) break;
      mouseDown_ = e.type == SDL_MOUSEBUTTONDOWN;
      if (mouseDown_) Down(kMouseFinger, MousePixels(e.button.x, e.button.y));
      else Up(kMouseFinger, MousePixels(e.button.x, e.button.y));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || usedTouch_ || !mouseDown_) break;
      engine::Input::SetTouch(kMouseFinger, engine::TouchPhase::Moved, MousePixels(e.motion.x, e.motion.y));
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (e.key.repeat) break;
      if (auto k = KeyOf(e.key.keysym.scancode)) engine::Input::SetKey(*k, e.type == SDL_KEYDOWN);
      break;
    default: break;
  }
}

void WindowInput::CancelAll() {
  for (int i = 0; i < engine::Input::touchCount(); ++i) {
    const engine::Touch& t = engine::Input::GetTouch(i);
    engine::Input::SetTouch(t.fingerId, engine::TouchPhase::Canceled, t.position);
  }
  for (auto& [id, b] : pressed_)
    if (b) b->SetPressed(false);
  pressed_.clear();
  fingers_.clear();
  mouseDown_ = false;
}

std::optional<engine::Key> WindowInput::KeyOf(SDL_Scancode s) {
  switch (s) {
    case SDL_SCANCODE_SPACE: return engine::Key::Space;
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_A: return engine::Key::Left;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_D: return engine::Key::Right;
    case SDL_SCANCODE_UP: return engine::Key::Up;
    case SDL_SCANCODE_DOWN: return engine::Key::Down;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK: return engine::Key::Escape;  // the phone's back key
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return engine::Key::Return;
    default: return std::nullopt;
  }
}

engine::Vector2 WindowInput::MousePixels(int x, int y) const {
  return {static_cast<float>(x) * pixelsPerPoint_, screen_.y - static_cast<float>(y) * pixelsPerPoint_};
}

int WindowInput::FingerIndex(SDL_FingerID f, bool create) {
  if (auto it = fingers_.find(f); it != fingers_.end()) return it->second;
  if (!create) return -1;
  int id = 0;
  auto taken = [&](int candidate) {
    for (const auto& [sdl, mine] : fingers_)
      if (mine == candidate) return true;
    return false;
  };
  while (taken(id)) ++id;
  fingers_[f] = id;
  return id;
}

engine::Button* WindowInput::ButtonAt(engine::Vector2 p) const {
  engine::Canvas* canvas = engine::World::Current().FindObjectOfType<engine::Canvas>();
  if (!canvas) return nullptr;
  return engine::HitTest(p / canvas->ScaleFor(screen_), canvas->CanvasSizeFor(screen_));
}

void WindowInput::Down(int id, engine::Vector2 p) {
  engine::Input::SetTouch(id, engine::TouchPhase::Began, p);
  if (engine::Button* b = ButtonAt(p)) {
    b->SetPressed(true);
    pressed_[id] = b;
  }
}

void WindowInput::Up(int id, engine::Vector2 p) {
  engine::Input::SetTouch(id, engine::TouchPhase::Ended, p);
  auto it = pressed_.find(id);
  if (it == pressed_.end()) return;
  engine::Ref<engine::Button> b = it->second;
  pressed_.erase(it);
  if (!b) return;
  b->SetPressed(false);
  if (ButtonAt(p) == b.get()) b->Tap();
}

}  // namespace app
