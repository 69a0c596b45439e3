// SDL events as the window delivers them, turned into engine input and taps.
#include <gtest/gtest.h>

#include "app/WindowInput.h"
#include "engine/World.h"

namespace {

class WindowInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Input::Reset();
    // A canvas of 1080x1920 points on a 540x960 pixel screen, one button in the middle.
    engine::GameObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* go = world.CreateObject("Button", &canvas->transform());
    go->AddComponent<engine::UIRect>()->offsetMin = {-200, -100};
    go->GetComponent<engine::UIRect>()->offsetMax = {200, 100};
    button = go->AddComponent<engine::Button>();
    button->AddListener([this] { ++taps; });
    input.SetScreen({540, 960}, 1.0f);
  }
  static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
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
  EXPECT_FLOAT_EQ(engine::Input::GetTouch(0).position.x, 135);
  EXPECT_NEAR(engine::Input::GetTouch(0).position.y, 96, 1e-3);
  EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Began);
  input.Handle(Finger(SDL_FINGERDOWN, 78, 0.5f, 0.9f));
  EXPECT_EQ(engine::Input::GetTouch(1).fingerId, 1);
}

TEST_F(WindowInputTest, ReleaseOverThePressedButtonTapsIt) {
  struct Case {
    const char* what;
    float upX, upY;
    int taps;
  };
  for (const Case& c : {Case{"release on the button", 0.5f, 0.5f, 1}, Case{"slide off, then release", 0.5f, 0.95f, 0}}) {
    taps = 0;
    input.Handle(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    EXPECT_TRUE(button->pressed()) << c.what;
    input.Handle(Finger(SDL_FINGERUP, 5, c.upX, c.upY));
    EXPECT_FALSE(button->pressed()) << c.what;
    EXPECT_EQ(taps, c.taps) << c.what;
    engine::Input::BeginFrame();
  }
}

TEST_F(WindowInputTest, MouseIsFingerZeroUntilATouchScreenIsUsed) {
  input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 270, 480));
  input.Handle(Mouse(SDL_MOUSEBUTTONUP, 270, 480));
  EXPECT_EQ(taps, 1);
  input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 270, 480, SDL_TOUCH_MOUSEID));
  EXPECT_FALSE(button->pressed()) << "mouse events made from a touch are ignored";
  input.Handle(Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f));
  input.Handle(Finger(SDL_FINGERUP, 1, 0.1f, 0.1f));
  input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 270, 480));
  EXPECT_FALSE(button->pressed());
}

TEST_F(WindowInputTest, BackgroundCancelsTouchesAndPresses) {
  input.Handle(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
  input.CancelAll();
  EXPECT_FALSE(button->pressed());
  EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Canceled);
  input.Handle(Finger(SDL_FINGERUP, 5, 0.5f, 0.5f));
  EXPECT_EQ(taps, 0);
}

TEST_F(WindowInputTest, KeysIncludeThePhonesBackKeyAsEscape) {
  EXPECT_EQ(app::WindowInput::KeyOf(SDL_SCANCODE_AC_BACK), engine::Key::Escape);
  EXPECT_EQ(app::WindowInput::KeyOf(SDL_SCANCODE_KP_ENTER), engine::Key::Return);
  // A and D steer as the arrows do.
  EXPECT_EQ(app::WindowInput::KeyOf(SDL_SCANCODE_A), engine::Key::Left);
  EXPECT_EQ(app::WindowInput::KeyOf(SDL_SCANCODE_D), engine::Key::Right);
  EXPECT_EQ(app::WindowInput::KeyOf(SDL_SCANCODE_Q), std::nullopt);
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_SPACE;
  input.Handle(e);
  EXPECT_TRUE(engine::Input::GetKeyDown(engine::Key::Space));
}

}  // namespace
