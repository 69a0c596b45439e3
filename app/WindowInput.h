#pragma once
// SDL events become engine input: touches and the mouse in pixels with the
// origin bottom-left, keys, and taps on buttons (pressed on the way down,
// tapped on a release over the same button). Touches that begin off buttons
// are left to the joystick, which reads Input itself.
#include <SDL2/SDL.h>

#include <map>
#include <optional>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/UI.h"

namespace app {

class WindowInput {
 public:
  // The drawable size in pixels and how many pixels make a window point.
  void SetScreen(engine::Vector2 pixels, float pixelsPerPoint);
  engine::Vector2 screen() const { return screen_; }
  float pixelsPerPoint() const { return pixelsPerPoint_; }

  void Handle(const SDL_Event& e);
  // Going to the background: every touch ends where it is, nothing stays pressed.
  void CancelAll();

  static std::optional<engine::Key> KeyOf(SDL_Scancode s);

 private:
  static constexpr int kMouseFinger = 0;
  engine::Vector2 MousePixels(int x, int y) const;
  int FingerIndex(SDL_FingerID f, bool create);
  engine::Button* ButtonAt(engine::Vector2 p) const;
  void Down(int id, engine::Vector2 p);
  void Up(int id, engine::Vector2 p);

  engine::Vector2 screen_{540, 960};
  float pixelsPerPoint_ = 1;
  bool usedTouch_ = false, mouseDown_ = false;
  std::map<SDL_FingerID, int> fingers_;
  std::map<int, engine::Ref<engine::Button>> pressed_;
};

}  // namespace app
