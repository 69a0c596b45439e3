// SDL events as the window delivers them, turned into engine input and taps.
#include <gtest/gtest.h>

#include "app/WindowInput.h"
#include "engine/World.h"

namespace {

// Each test gets a fresh fixture, so the world, the button and the tap count start anew.
// engine::Input is reached through static calls and would carry touches from one test to the next,
// which is why SetUp resets it first.
class WindowInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Input::Reset();
    // A canvas of 1080x1920 points on a 540x960 pixel screen, one button in the middle.
    engine::GameObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* go = world.CreateObject("Button", &canvas->transform());
    // The offsets are in canvas points around the middle. At half a pixel per point, the 400x200
    // point button covers 200x100 pixels: x 170 to 370 and y 430 to 530 on the 540x960 screen.
    go->AddComponent<engine::UIRect>()->offsetMin = {-200, -100};
    go->GetComponent<engine::UIRect>()->offsetMax = {200, 100};
    button = go->AddComponent<engine::Button>();
    // Counts completed taps. A press that is still held shows in button->pressed() instead, so the
    // tests can tell the two apart.
    button->AddListener([this] { ++taps; });
    input.SetScreen({540, 960}, 1.0f);
  }
  // x and y are fractions of the window from its top left corner, as SDL reports fingers, so 0.5,
  // 0.5 is the middle at any size.
  static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  // Mouse positions are in window units from the top left, not fractions. The default which of 0
  // stands for an ordinary mouse; SDL_TOUCH_MOUSEID marks one that SDL made up from a touch.
  static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  engine::World world;
  engine::Button* button = nullptr;
  app::WindowInput input;
  int taps = 0;
};

TEST_F(WindowInputTest, FingerPositionsArePixelsFromTheBottomLeft) {
  input.Handle(Finger(SDL_FINGERDOWN, 77, 0.25f, 0.9f));
  ASSERT_EQ(engine::Input::touchCount(), 1);
  EXPECT_EQ(engine::Input::GetTouch(0).fingerId, 0) << "SDL's finger ids become small ones";
  // 0.25 of 540 pixels is 135.
  EXPECT_FLOAT_EQ(engine::Input::GetTouch(0).position.x, 135);
  // SDL counts y downwards and the engine upwards, so 0.9 becomes (1 - 0.9) * 960 = 96. The float
  // nearest 0.9 leaves a small error after the subtraction, hence the tolerance.
  EXPECT_NEAR(engine::Input::GetTouch(0).position.y, 96, 1e-3);
  EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Began);
  // The first finger is still down, so the second one takes the next free small id, whatever
  // number SDL gave it.
  input.Handle(Finger(SDL_FINGERDOWN, 78, 0.5f, 0.9f));
  EXPECT_EQ(engine::Input::GetTouch(1).fingerId, 1);
}

TEST_F(WindowInputTest, ReleaseOverThePressedButtonTapsIt) {
  struct Case {
    const char* what;
    float upX, upY;
    int taps;
  };
  // Both cases press the middle of the button. Releasing at y 0.95 is 912 pixels from the top,
  // well below the button's lower edge at 530, so the press must end without a tap.
  for (const Case& c : {Case{"release on the button", 0.5f, 0.5f, 1}, Case{"slide off, then release", 0.5f, 0.95f, 0}}) {
    taps = 0;
    input.Handle(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    EXPECT_TRUE(button->pressed()) << c.what;
    input.Handle(Finger(SDL_FINGERUP, 5, c.upX, c.upY));
    EXPECT_FALSE(button->pressed()) << c.what;
    EXPECT_EQ(taps, c.taps) << c.what;
    // Starts a new frame so that the touch ended in this case does not run into the next one.
    engine::Input::BeginFrame();
  }
}

TEST_F(WindowInputTest, MouseIsFingerZeroUntilATouchScreenIsUsed) {
  input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 270, 480));
  input.Handle(Mouse(SDL_MOUSEBUTTONUP, 270, 480));
  EXPECT_EQ(taps, 1);
  // SDL can send a mouse event alongside a finger event for the same touch. Taking both would
  // press the button twice for one finger.
  input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 270, 480, SDL_TOUCH_MOUSEID));
  EXPECT_FALSE(button->pressed()) << "mouse events made from a touch are ignored";
  // This touch lands at pixel 54, 96 from the top, away from the button. What matters is that a
  // real finger was seen: from then on even a mouse with which 0 no longer presses.
  input.Handle(Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f));
  input.Handle(Finger(SDL_FINGERUP, 1, 0.1f, 0.1f));
  input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 270, 480));
  EXPECT_FALSE(button->pressed());
}

TEST_F(WindowInputTest, BackgroundCancelsTouchesAndPresses) {
  input.Handle(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
  input.CancelAll();
  EXPECT_FALSE(button->pressed());
  // The cancelled touch can still be read afterwards, so game code that follows a finger learns
  // that it ended without a release.
  EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Canceled);
  // The platform may still deliver the release after the cancel. It must find no press left to
  // complete, or going to the background could tap a button.
  input.Handle(Finger(SDL_FINGERUP, 5, 0.5f, 0.5f));
  EXPECT_EQ(taps, 0);
}

TEST_F(WindowInputTest, KeysIncludeThePhonesBackKeyAsEscape) {
  EXPECT_EQ(app::WindowInput::KeyOf(SDL_SCANCODE_AC_BACK), engine::Key::Escape);
  EXPECT_EQ(app::WindowInput::KeyOf(SDL_SCANCODE_KP_ENTER), engine::Key::Return);
  // A and D steer as the arrows do.
  EXPECT_EQ(app::WindowInput::KeyOf(SDL_SCANCODE_A), engine::Key::Left);
  EXPECT_EQ(app::WindowInput::KeyOf(SDL_SCANCODE_D), engine::Key::Right);
  // A key the game has no use for gives an empty optional, not some default key.
  EXPECT_EQ(app::WindowInput::KeyOf(SDL_SCANCODE_Q), std::nullopt);
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  // The scan code is the one key field filled in, so this passes only if Handle goes by the key's
  // place and not by its symbol.
  e.key.keysym.scancode = SDL_SCANCODE_SPACE;
  input.Handle(e);
  EXPECT_TRUE(engine::Input::GetKeyDown(engine::Key::Space));
}

TEST_F(WindowInputTest, ALetterboxedGameTakesPressesInsideItsRectangleOnly) {
  // A 1020x960 fullscreen with the 540x960 game in the middle.
  input.SetScreen(app::ScreenRect{240, 0, 540, 960}, {1020, 960}, 1.0f);
  // The side bars are (1020 - 540) / 2 = 240 pixels wide each, and the engine must not see them in
  // its screen size.
  EXPECT_EQ(engine::Input::screenSize(), engine::Vector2(540, 960)) << "the game sees its own size";
  // Window x 510 less the 240 pixel bar is 270, the middle of the button. Left unshifted, 510
  // would miss the button, which ends at 370.
  input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 240 + 270, 480));
  input.Handle(Mouse(SDL_MOUSEBUTTONUP, 240 + 270, 480));
  EXPECT_EQ(taps, 1) << "the middle of the window is the middle of the game";
  // Drops the finished touch first, so that the count below speaks for the press on the bar alone.
  engine::Input::BeginFrame();
  input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 480));
  EXPECT_EQ(engine::Input::touchCount(), 0) << "a press on the bar is not a touch";
  input.Handle(Mouse(SDL_MOUSEBUTTONUP, 100, 480));
  // Finger fractions span the whole window, bars included: 0.5 * 1020 - 240 = 270, and (1 - 0.75)
  // * 960 = 240 from the bottom.
  input.Handle(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.75f));
  ASSERT_EQ(engine::Input::touchCount(), 1);
  EXPECT_FLOAT_EQ(engine::Input::GetTouch(0).position.x, 270);
  EXPECT_FLOAT_EQ(engine::Input::GetTouch(0).position.y, 240);
}

TEST(Letterbox, TheGameKeepsItsShapeInAnyWindow) {
  // The shape is 9:16. At 1366x768 the width is 768 * 9 / 16 = 432, leaving (1366 - 432) / 2 = 467
  // on each side. At 1080x2400 the height is 1920, leaving 240 above and below. A single spare
  // pixel goes to the view, and an empty drawable gives an empty view.
  const struct {
    const char* what;
    int w, h;
    app::ScreenRect view;
  } cases[] = {
      {"the portrait window itself", 540, 960, {0, 0, 540, 960}},
      {"a landscape fullscreen: bars at the sides", 1366, 768, {467, 0, 432, 768}},
      {"a tall phone: bars above and below", 1080, 2400, {0, 240, 1080, 1920}},
      {"a window manager's odd pixel is no bar", 541, 960, {0, 0, 541, 960}},
      {"a minimized window's empty drawable", 0, 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(app::Letterbox(c.w, c.h), c.view) << c.what;
}

TEST(WindowKeys, F11AndAltEnterToggleFullscreenAndNothingElseDoes) {
  // Either Alt key counts and so does either Enter key, but only on the first key-down. A repeat
  // would flip the window back and forth while the key is held.
  const struct {
    const char* what;
    Uint32 type;
    SDL_Scancode key;
    Uint16 mod;
    Uint8 repeat;
    app::WindowKey action;
  } cases[] = {
      {"F11", SDL_KEYDOWN, SDL_SCANCODE_F11, KMOD_NONE, 0, app::WindowKey::ToggleFullscreen},
      {"Alt+Enter", SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT, 0, app::WindowKey::ToggleFullscreen},
      {"AltGr+keypad Enter", SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, KMOD_RALT, 0, app::WindowKey::ToggleFullscreen},
      {"a plain Enter is the game's", SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_NONE, 0, app::WindowKey::None},
      {"a held F11 toggles once", SDL_KEYDOWN, SDL_SCANCODE_F11, KMOD_NONE, 1, app::WindowKey::None},
      {"the release does nothing", SDL_KEYUP, SDL_SCANCODE_F11, KMOD_NONE, 0, app::WindowKey::None},
      {"Alt with another key", SDL_KEYDOWN, SDL_SCANCODE_SPACE, KMOD_LALT, 0, app::WindowKey::None},
  };
  for (const auto& c : cases) {
    SDL_KeyboardEvent k{};
    k.type = c.type;
    k.keysym.scancode = c.key;
    k.keysym.mod = c.mod;
    k.repeat = c.repeat;
    EXPECT_EQ(app::WindowKeyOf(k), c.action) << c.what;
  }
}

SDL_Event PadButton(Uint32 type, Uint8 button) {
  SDL_Event e{};
  e.type = type;
  e.cbutton.button = button;
  return e;
}

TEST_F(WindowInputTest, GamepadEventsSteerAndPressTheBackKey) {
  SDL_Event axis{};
  axis.type = SDL_CONTROLLERAXISMOTION;
  axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  // The axis runs from -32768 to 32767, so dividing by 32767 alone would give slightly less than
  // -1 and fail the check below.
  axis.caxis.value = -32768;
  input.Handle(axis);
  EXPECT_FLOAT_EQ(engine::Input::padHorizontal(), -1) << "the stick's far end is full steering";
  axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
  axis.caxis.value = 32767;
  input.Handle(axis);
  EXPECT_FLOAT_EQ(engine::Input::padHorizontal(), -1) << "up and down do not steer";

  // The stick still reports full left, so a held d-pad direction wins over it. Releasing the
  // direction must bring back the remembered stick value without a new axis event.
  input.Handle(PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
  EXPECT_FLOAT_EQ(engine::Input::padHorizontal(), 1);
  input.Handle(PadButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
  EXPECT_FLOAT_EQ(engine::Input::padHorizontal(), -1) << "back to the stick";

  input.Handle(PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START));
  EXPECT_TRUE(engine::Input::GetKeyDown(engine::Key::Escape)) << "Start is the back key";
  input.Handle(PadButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_START));
  EXPECT_FALSE(engine::Input::GetKey(engine::Key::Escape));

  // Now both the d-pad and the stick hold left, and the removal has to clear both, even for an id
  // that was never opened.
  input.Handle(PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  removed.cdevice.which = 42;  // never opened
  input.Handle(removed);
  EXPECT_FLOAT_EQ(engine::Input::padHorizontal(), 0) << "a pad pulled out mid-turn leaves nothing held";
  SDL_Event added{};
  added.type = SDL_CONTROLLERDEVICEADDED;
  // For an added device SDL puts a device index in which; for a removed one it is the instance id.
  added.cdevice.which = 7;  // no such device: nothing opens, nothing breaks
  input.Handle(added);
  EXPECT_EQ(taps, 0);
}

}  // namespace
