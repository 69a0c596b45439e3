/*
 * Adds a switch to the scene's JSON, loads it and follows one press through the slide, frame by
 * frame. The JSON is edited before Open(), which lets a test break the switch first and watch the
 * load fail. The accessors dereference what they find, so they need an opened scene.
 */
#include <gtest/gtest.h>

#include <string>

#include "../framework/GameSceneFixture.h"
#include "engine/UI.h"
#include "presentation/Switch.h"

using crowdig_test::GameSceneTest;
using crowdig_test::SceneObject;
using engine::Json;

namespace {

class SwitchTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    // Track has to come first, because the switch takes its slider from its first child. The
    // handle is linked by id instead, "#handle" to "handle".
    SceneObject(scene_, "Canvas/MainView")["children"].push_back(
        {{"name", "Switch"},
         {"components", Json::array({{{"type", "Button"}},
                                     {{"type", "Switch"}, {"switchHandle", "#handle"}, {"switchOn", "icon_play"},
                                      {"switchOff", "panel"}}})},
         {"children", Json::array({{{"name", "Track"}, {"components", Json::array({{{"type", "Slider"}}})}},
                                   {{"name", "Handle"}, {"id", "handle"},
                                    {"components", Json::array({{{"type", "Image"}, {"sprite", "panel"}}})}}})}});
  }
  engine::Button& button() { return *Object("Canvas/MainView/Switch").GetComponent<engine::Button>(); }
  engine::Slider& slider() { return *Object("Canvas/MainView/Switch/Track").GetComponent<engine::Slider>(); }
  std::string Handle() { return Object("Canvas/MainView/Switch/Handle").GetComponent<engine::UIImage>()->sprite; }
};

TEST_F(SwitchTest, OffToOnSlidesUpUntilExactlyOneThenShowsOnAndTakesPressesAgain) {
  constexpr float kDt = 0.02f;
  Open();
  for (int i = 0; i < 5; ++i) Frame(kDt);  // settles the smoothed frame time
  ASSERT_TRUE(button().Tap());
  EXPECT_FALSE(button().interactable);
  int frames = 0;
  float last = slider().value;
  // The cap ends the loop if the slider never lands on exactly 1.
  while (slider().value != 1.0f && frames < 100) {
    EXPECT_EQ(Handle(), "panel");
    EXPECT_FALSE(button().Tap());  // no overlapping presses
    Frame(kDt);
    EXPECT_GE(slider().value, last);
    last = slider().value;
    ++frames;
  }
  EXPECT_EQ(slider().value, 1.0f);
  // At 0.02 s a frame the slider gains about 0.2, so five frames suffice and one is spare.
  EXPECT_LE(frames, 6);  // about 0.1 s at 10 per second
  Frame(kDt);
  EXPECT_EQ(Handle(), "icon_play");
  EXPECT_TRUE(button().interactable);
  EXPECT_TRUE(Object("Canvas/MainView/Switch").GetComponent<Switch>()->IsOn());
}

TEST_F(SwitchTest, ASwitchWithoutASliderChildIsRefusedAtLoad) {
  // Removes Track, which makes Handle the first child, and that has an Image but no Slider.
  SceneObject(scene_, "Canvas/MainView/Switch")["children"].erase(0);
  try {
    Open();
    ADD_FAILURE() << "the scene loaded";
  } catch (const engine::SceneLoadError& e) {
    EXPECT_NE(std::string(e.what()).find("Switch on Canvas/MainView/Switch: its first child has no Slider"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
