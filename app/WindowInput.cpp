/*
 * Turns SDL events into engine::Input state and button taps, and holds helpers for the fullscreen
 * keys, the letterbox and the menus. Handle converts a finger or mouse position to view pixels;
 * Down then records the touch and the button under it, and Up ends the touch and taps that button
 * if the release is over it too. Pad events go through HandlePad, which keeps the open controllers
 * in pads_ and offers rumble again when that set changes. SetScreen has to follow a change of the
 * drawable, since position conversions and button lookups read the sizes it stores.
 */
#include "app/WindowInput.h"

#include <algorithm>
#include <cmath>

#include "engine/Haptics.h"
#include "engine/World.h"
#include "framework/MenuManager.h"

namespace app {

namespace {

constexpr int kAspectW = 9, kAspectH = 16;

bool Shown(const engine::Ref<engine::GameObject>& view) { return view && view->activeSelf(); }

// Null without a current world, which both callers take as nothing to do.
Framework::MenuManager* Menus() {
  if (!engine::World::HasCurrent()) return nullptr;
  return engine::World::Current().FindObjectOfType<Framework::MenuManager>();
}

}  // namespace

void WindowInput::SetScreen(engine::Vector2 pixels, float pixelsPerPoint) {
  SetScreen(ScreenRect{0, 0, static_cast<int>(pixels.x), static_cast<int>(pixels.y)}, pixels, pixelsPerPoint);
}

void WindowInput::SetScreen(const ScreenRect& view, engine::Vector2 drawable, float pixelsPerPoint) {
  // The engine is told the size of the view, not of the drawable, so the bars do not exist for the
  // game.
  screen_ = {static_cast<float>(view.w), static_cast<float>(view.h)};
  drawable_ = drawable;
  origin_ = {static_cast<float>(view.x), static_cast<float>(view.y)};
  pixelsPerPoint_ = pixelsPerPoint;
  engine::Input::SetScreenSize(screen_);
}

void WindowInput::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Nothing resets this, so after one finger event the mouse is ignored for the life of the
      // object. Mouse and first finger share index 0 and would otherwise mix.
      usedTouch_ = true;
      // SDL gives fingers as fractions of the window from the top left. With a 1000x960 drawable
      // and the view at x 230, a finger at (0.5, 0.25) becomes (270, 720).
      const engine::Vector2 p =
          engine::Vector2(e.tfinger.x * drawable_.x, (1.0f - e.tfinger.y) * drawable_.y) - origin_;
      // Only a press may claim an index. A move or release from a finger that CancelAll has
      // forgotten gets -1 and is dropped.
      const int id = FingerIndex(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) break;
      if (e.type == SDL_FINGERDOWN) Down(id, p);
      else if (e.type == SDL_FINGERMOTION) engine::Input::SetTouch(id, engine::TouchPhase::Moved, p);
      else {
        Up(id, p);
        // Freed after Up has used it, so that the next finger can take the index.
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
      // A held key counts as one press, however many repeats the system sends.
      if (e.key.repeat) break;
      if (auto k = KeyOf(e.key.keysym.scancode)) engine::Input::SetKey(*k, e.type == SDL_KEYDOWN);
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: HandlePad(e); break;
    default: break;
  }
}

void WindowInput::HandlePad(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // `which` is a device index here and an instance id everywhere else.
      SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
      if (!pad) return;
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
      // Opening a pad that is open already only adds a reference: keep one.
      if (pads_.contains(id)) return SDL_GameControllerClose(pad);
      pads_[id] = pad;
      OfferRumble();
      return;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
        // pads_ holds one open reference per controller, so each entry is closed before it is
        // erased.
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
      }
      OfferRumble();
      // A pad pulled out mid-turn sends no release: nothing stays held.
      padLeft_ = padRight_ = false;
      engine::Input::SetPadDpad(false, false);
      engine::Input::SetPadStick(0);
      return;
    }
    // The raw axis runs from -32768 to 32767, so full left divides to just past -1 and the clamp
    // brings it back.
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
        engine::Input::SetPadStick(std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f));
      return;
    default: break;
  }
  // Only button presses and releases get this far, as Handle sends no other pad events here.
  const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
  switch (e.cbutton.button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: padLeft_ = down; break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: padRight_ = down; break;
    // The pad's Start is the back key: pause and resume a level, close panels.
    case SDL_CONTROLLER_BUTTON_START: engine::Input::SetKey(engine::Key::Escape, down); return;
    case SDL_CONTROLLER_BUTTON_A:
      if (down) TapPrimaryButton();
      return;
    default: return;
  }
  // Both directions go out together, so releasing one leaves the other held.
  engine::Input::SetPadDpad(padLeft_, padRight_);
}

void WindowInput::CloseGamepads() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  pads_.clear();
  // With pads_ empty this replaces the pad callback by the built-in device.
  OfferRumble();
}

void WindowInput::SetBuiltInVibrator(engine::Haptics::Device device) {
  builtIn_ = std::move(device);
  OfferRumble();
}

// The game's buzzes go to every pad that can rumble; with none, to the
// device's own vibrator if it has one, else the game has no device and its
// vibration switch defaults to off.
void WindowInput::OfferRumble() {
  const bool any = std::any_of(pads_.begin(), pads_.end(), [](const auto& p) { return SDL_GameControllerHasRumble(p.second); });
  if (!any) return engine::Haptics::SetDevice(builtIn_);
  // The callback walks pads_ at each buzz instead of keeping a copy, and reports success if at
  // least one pad accepted.
  engine::Haptics::SetDevice([this](int ms) {
    bool took = false;
    for (auto& [id, pad] : pads_)
      if (SDL_GameControllerHasRumble(pad) && SDL_GameControllerRumble(pad, 0x7000, 0xC000, static_cast<Uint32>(ms)) == 0)
        took = true;
    return took;
  });
}

// Buttons are released without a tap. Clearing fingers_ also makes later events of fingers still
// on the glass count as unknown until they press again.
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

// Mouse positions are window points from the top left: at 2 pixels per point in a drawable 960
// high, y 100 becomes 960 - 200 = 760, less the view's origin.
engine::Vector2 WindowInput::MousePixels(int x, int y) const {
  return engine::Vector2(static_cast<float>(x) * pixelsPerPoint_, drawable_.y - static_cast<float>(y) * pixelsPerPoint_) -
         origin_;
}

engine::Vector2 WindowInput::WindowPoint(engine::Vector2 viewPixels) const {
  const engine::Vector2 p = viewPixels + origin_;
  return engine::Vector2(p.x / pixelsPerPoint_, (drawable_.y - p.y) / pixelsPerPoint_);
}

// Hands out the lowest free index: with 0 and 1 down, lifting 0 lets the next finger take 0 while
// 1 keeps its own.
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
  // The point is scaled down from view pixels to match the canvas size passed beside it.
  return engine::HitTest(p / canvas->ScaleFor(screen_), canvas->CanvasSizeFor(screen_));
}

void WindowInput::Down(int id, engine::Vector2 p) {
  // The bars beside the game are not part of it.
  if (p.x < 0 || p.y < 0 || p.x > screen_.x || p.y > screen_.y) return;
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
  // Erased before Tap, so nothing the tap sets off finds this finger still holding the button.
  pressed_.erase(it);
  if (!b) return;
  b->SetPressed(false);
  if (ButtonAt(p) == b.get()) b->Tap();
}

}  // namespace app

namespace app {

WindowKey WindowKeyOf(const SDL_KeyboardEvent& key) {
  // Without the repeat check, holding the key would flip fullscreen back and forth.
  if (key.type != SDL_KEYDOWN || key.repeat) return WindowKey::None;
  const SDL_Scancode s = key.keysym.scancode;
  if (s == SDL_SCANCODE_F11) return WindowKey::ToggleFullscreen;
  const bool enter = s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER;
  // Alt+Enter only: a plain Enter is the game's.
  if (enter && (key.keysym.mod & KMOD_ALT) != 0) return WindowKey::ToggleFullscreen;
  return WindowKey::None;
}

// For 1920x1080, 1920 * 16 exceeds 1080 * 9, so the width becomes 607.5 rounded to 608, and x is
// (1920 - 608) / 2 = 656. The comparison is in long long so that large sizes cannot overflow, and
// a side never shrinks below 1.
ScreenRect Letterbox(int drawableW, int drawableH) {
  const ScreenRect whole{0, 0, drawableW, drawableH};
  if (drawableW <= 0 || drawableH <= 0) return whole;
  ScreenRect r = whole;
  // Wider than the game: bars at the sides; taller: bars above and below.
  if (static_cast<long long>(drawableW) * kAspectH > static_cast<long long>(drawableH) * kAspectW)
    r.w = std::max(1, static_cast<int>(std::lround(static_cast<double>(drawableH) * kAspectW / kAspectH)));
  else
    r.h = std::max(1, static_cast<int>(std::lround(static_cast<double>(drawableW) * kAspectH / kAspectW)));
  // A window manager's odd pixel is not worth a bar.
  if (drawableW - r.w <= 1 && drawableH - r.h <= 1) return whole;
  // An odd leftover pixel goes to the right or top bar, as the division rounds down.
  r.x = (drawableW - r.w) / 2;
  r.y = (drawableH - r.h) / 2;
  return r;
}

bool PauseLevel() {
  Framework::MenuManager* menus = Menus();
  // Outside a level there is nothing to stop, and a panel over the HUD
  // already holds the game.
  if (!menus || !Shown(menus->gameView) || Shown(menus->settingsView) || Shown(menus->quitView)) return false;
  menus->ShowSettingsView();
  return true;
}

bool TapPrimaryButton() {
  Framework::MenuManager* menus = Menus();
  // The quit question covers the main menu's Play; it wants a real answer.
  if (!menus || Shown(menus->quitView)) return false;
  // Order decides: the first view shown is the only one tried, so the pause panel wins over the
  // views listed after it.
  const struct {
    const engine::Ref<engine::GameObject>& view;
    const char* button;
  } primary[] = {{menus->settingsView, "ResumeButton"},
                 {menus->winView, "NextButton"},
                 {menus->failView, "RetryButton"},
                 {menus->mainView, "PlayButton"}};
  for (const auto& [view, name] : primary) {
    if (!Shown(view)) continue;
    engine::Transform* t = view->transform().Find(name);
    engine::Button* b = t ? t->gameObject().GetComponent<engine::Button>() : nullptr;
    // A missing button or a refused tap gives false; the search does not go on to a view
    // underneath.
    return b && b->Tap();
  }
  return false;
}

}  // namespace app
