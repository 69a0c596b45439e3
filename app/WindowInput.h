#pragma once
// SDL events become engine input: touches and the mouse in pixels with the
// origin bottom-left, keys, and taps on buttons (pressed on the way down,
// tapped on a release over the same button). Touches that begin off buttons
// are left to the joystick, which reads Input itself. A gamepad steers with
// its left stick and d-pad, A taps the view's main button, Start is the back
// key.
#include <SDL2/SDL.h>

#include <map>
#include <optional>

#include "app/WindowFit.h"
#include "engine/Haptics.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/UI.h"

namespace app {

class WindowInput {
 public:
  // The drawable size in pixels and how many pixels make a window point.
  void SetScreen(engine::Vector2 pixels, float pixelsPerPoint);
  // The game draws in `view` (pixels, origin bottom-left) of a larger
  // drawable: positions are the game's, and presses on the bars go nowhere.
  void SetScreen(const ScreenRect& view, engine::Vector2 drawable, float pixelsPerPoint);
  engine::Vector2 screen() const { return screen_; }
  float pixelsPerPoint() const { return pixelsPerPoint_; }
  // Where a point of the game's view (pixels, origin bottom-left) is in
  // window points (origin top-left): the inverse of how presses are read.
  engine::Vector2 WindowPoint(engine::Vector2 viewPixels) const;

  void Handle(const SDL_Event& e);
  // Going to the background: every touch ends where it is, nothing stays pressed.
  void CancelAll();
  // Closes every open gamepad (the window is going away).
  void CloseGamepads();
  // The device's own vibrator (a phone's), used while no pad can rumble.
  void SetBuiltInVibrator(engine::Haptics::Device device);

  static std::optional<engine::Key> KeyOf(SDL_Scancode s);

 private:
  static constexpr int kMouseFinger = 0;
  engine::Vector2 MousePixels(int x, int y) const;
  int FingerIndex(SDL_FingerID f, bool create);
  engine::Button* ButtonAt(engine::Vector2 p) const;
  void Down(int id, engine::Vector2 p);
  void Up(int id, engine::Vector2 p);

  engine::Vector2 screen_{540, 960}, drawable_{540, 960}, origin_{0, 0};
  float pixelsPerPoint_ = 1;
  engine::Haptics::Device builtIn_;
  bool padLeft_ = false, padRight_ = false;
  bool usedTouch_ = false, mouseDown_ = false;
  void HandlePad(const SDL_Event& e);

  std::map<SDL_FingerID, int> fingers_;
  std::map<int, engine::Ref<engine::Button>> pressed_;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  void OfferRumble();
};

// What a key press means to the window itself rather than to the game.
enum class WindowKey { None, ToggleFullscreen };
WindowKey WindowKeyOf(const SDL_KeyboardEvent& key);

// Where the game draws in a drawable of another shape: the largest centred
// rectangle of its portrait aspect (pixels, origin bottom-left); bars fill
// the rest. A drawable within a pixel of that aspect is used whole.
ScreenRect Letterbox(int drawableW, int drawableH);

// A level in play opens its pause panel, as the back key does there; any
// other view is left alone. True when it paused.
bool PauseLevel();
// Taps the main button of the view on top: Play, Next, Retry or Resume.
// False when that view has none (the quit question, the shop).
bool TapPrimaryButton();

}  // namespace app
