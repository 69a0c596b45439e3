/*
 * Checks how the sound setting travels from the stored value or a button press to the picture, the
 * pause and the mixer's output, and which audio setups are refused at load. The fixture edits the
 * scene data first and each test calls Open() itself, so stored values and JSON can still be
 * changed before loading. Time is stepped by hand because picture, stored value and pause change
 * at different moments. The audio service is shared between worlds, so it is reset around each
 * test and between looped cases. The last class loads the shipped scene instead and compares the
 * button's two looks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../framework/GameSceneFixture.h"
#include "engine/Prefs.h"
#include "engine/audio/AudioService.h"
#include "presentation/AudioManager.h"
#include "presentation/SoundBank.h"

using crowdig_test::GameSceneTest;
using crowdig_test::SceneObject;
using engine::Json;

namespace {

// A stored 1 means muted. The other values tried here, 0 and 2, mean sound on.
const char* kKey = "_gameKey_sounds";

// The framework test scene plus an audio manager with its own source, a
// sound button picture and, elsewhere, a long sound already playing.
class AudioTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    Reset();
    // Five seconds outlasts the time stepped in the tests that look at the music, so a source
    // found silent was stopped and did not run out.
    const Json longTone = {{"waveform", "Sine"}, {"duration", 5.0}};
    Json& game = SceneObject(scene_, "Game")["children"];
    // The order of the two components matters: later tests edit the manager as index 0 and erase
    // the source as index 1. The image reference is resolved through the id soundImage, given to
    // the button added last.
    game.push_back({{"name", "AudioManager"},
                    {"components", Json::array({{{"type", "AudioManager"},
                                                 {"home_SoundButtonImage", "#soundImage"},
                                                 {"soundOffSprite", "panel"},
                                                 {"soundOnSprite", "circle"}},
                                                {{"type", "AudioSource"}}})}});
    game.push_back({{"name", "Music"},
                    {"components", Json::array({{{"type", "AudioSource"}, {"clip", longTone}, {"playOnAwake", true}}})}});
    game.push_back({{"name", "SoundBank"}, {"components", Json::array({{{"type", "SoundBank"}}})}});
    // The picture starts as "rounded", which is neither the on nor the off sprite, so a test can
    // tell an untouched button from one that was set.
    SceneObject(scene_, "Canvas/SettingsView")["children"].push_back(
        {{"name", "SoundButton"}, {"id", "soundImage"}, {"components", Json::array({{{"type", "Image"}, {"sprite", "rounded"}}})}});
  }
  void TearDown() override {
    // Reset comes after the base teardown, so it also clears whatever that still did to the
    // service.
    GameSceneTest::TearDown();
    Reset();
  }
  // The sound service outlives worlds; every test starts unmuted and silent.
  static void Reset() {
    engine::AudioService::Get().SetListenerPaused(false);
    engine::AudioService::Get().mixer().StopAll();
  }

  // Valid only after Open(), since the manager is created with the scene.
  AudioManager& audio() { return *AudioManager::Instance(); }
  std::string Sprite() { return Object("Canvas/SettingsView/SoundButton").GetComponent<engine::UIImage>()->sprite; }
  bool MusicPlaying() { return Object("Game/Music").GetComponent<engine::AudioSourceComponent>()->isPlaying(); }
  void Step(float seconds) { world_->Tick(seconds); }
  static engine::AudioClipRef Beep(float hz) {
    engine::SynthParams p;
    // Equal start and end frequencies give a steady pitch.
    p.startFrequency = p.endFrequency = hz;
    return engine::AudioService::Get().Clip(p);
  }
};

TEST_F(AudioTest, FirstStartStoresSoundOnAndChangesNothing) {
  Open();
  Step(0.05f);
  // Together the steps make 0.25 s, past the point where a start-up pause would have arrived, so
  // the unpaused result is final.
  Step(0.2f);
  EXPECT_TRUE(engine::Prefs::HasKey(kKey));
  // The default of -1 tells a missing key from a stored 0.
  EXPECT_EQ(engine::Prefs::GetInt(kKey, -1), 0);
  EXPECT_FALSE(audio().AudioPaused());
  EXPECT_EQ(Sprite(), "rounded");  // as the scene has it
  EXPECT_TRUE(MusicPlaying());
}

TEST_F(AudioTest, TheStoredSettingIsAppliedOnTheFirstFrame) {
  struct Case {
    int stored;
    bool muted;
    const char* sprite;
  };
  // The case with 2 shows that only 1 mutes; a plain non-zero test would fail it.
  for (const Case c : {Case{1, true, "panel"}, Case{0, false, "circle"}, Case{2, false, "circle"}}) {
    SCOPED_TRACE("stored " + std::to_string(c.stored));
    Reset();
    engine::AudioService::Get().SetListenerPaused(!c.muted);  // the opposite, left from before
    ASSERT_TRUE(engine::Prefs::SetInt(kKey, c.stored));
    Open();
    Step(0.05f);
    EXPECT_EQ(Sprite(), c.sprite);
    EXPECT_FALSE(MusicPlaying());  // both ways every playing source stops
    EXPECT_EQ(audio().AudioPaused(), !c.muted);  // the pause follows 0.1 s after the first frame
    // Just past the 0.1 s delay, so the pause must now have left the opposite state set up before
    // Open().
    Step(0.11f);
    EXPECT_EQ(audio().AudioPaused(), c.muted);
  }
}

TEST_F(AudioTest, APressFlipsThePictureAndStoredValueAfterADelayAndThePauseLater) {
  struct Case {
    bool startMuted;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.startMuted ? "muted" : "sound on");
    Reset();
    ASSERT_TRUE(engine::Prefs::SetInt(kKey, c.startMuted ? 1 : 0));
    Open();
    Step(0.05f);
    // Lets the start-up pause settle before the press. Otherwise its late change could be taken
    // for the effect of the toggle.
    Step(0.1f);
    ASSERT_EQ(audio().AudioPaused(), c.startMuted);

    audio().ToggleSounds();
    // The checks bracket two delays. At 0.1 s nothing has changed, at 0.16 s the stored value and
    // picture have flipped but the pause has not, and at 0.26 s the pause has followed.
    Step(0.1f);
    EXPECT_EQ(engine::Prefs::GetInt(kKey), c.startMuted ? 1 : 0);
    Step(0.06f);  // 0.16 s after the press
    EXPECT_EQ(engine::Prefs::GetInt(kKey), c.startMuted ? 0 : 1);
    EXPECT_EQ(Sprite(), c.startMuted ? "circle" : "panel");
    EXPECT_EQ(audio().AudioPaused(), c.startMuted);
    Step(0.1f);  // 0.26 s
    EXPECT_EQ(audio().AudioPaused(), !c.startMuted);
  }
}

TEST_F(AudioTest, TwoQuickPressesCountAsOne) {
  Open();
  Step(0.05f);
  audio().ToggleSounds();
  Step(0.05f);
  // Comes 0.05 s after the first press, before that one has taken effect. Two flips would cancel
  // out and leave 0 stored, so the 1 below proves a single flip.
  audio().ToggleSounds();
  Step(0.5f);
  Step(0.5f);
  EXPECT_TRUE(audio().AudioPaused());
  EXPECT_EQ(engine::Prefs::GetInt(kKey), 1);
}

TEST_F(AudioTest, AMutedGamePlaysNothingAudible) {
  ASSERT_TRUE(engine::Prefs::SetInt(kKey, 1));
  Open();
  Step(0.05f);
  Step(0.1f);
  audio().PlaySound(Beep(440), 1.0f, 1.0f);

  // Filled with 1.0 so that silence has to be written: a buffer the mixer left alone would fail
  // the check.
  std::vector<float> out(2048, 1.0f);
  engine::AudioService::Get().mixer().Mix(out.data(), static_cast<int>(out.size()));
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));

  engine::AudioService::Get().SetListenerPaused(false);  // and the voice was only held
  engine::AudioService::Get().mixer().Mix(out.data(), static_cast<int>(out.size()));
  // One non-zero sample is enough, since a tone also passes through zero.
  EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](float s) { return s != 0.0f; }));
}

TEST_F(AudioTest, PlayingGuardsLeaveTheSourceAlone) {
  Open();
  Step(0.05f);
  engine::AudioSourceComponent& player = *audio().audioPlayer();
  ASSERT_EQ(&player, Object("Game/AudioManager").GetComponent<engine::AudioSourceComponent>());

  // Volume 0.2 and pitch 2.0 differ from the source's 1.0, so a guard that came after these were
  // assigned would show below.
  audio().PlaySound(nullptr, 0.2f, 2.0f);
  audio().PlayRandomisedSound({}, 0.2f, 2.0f);
  EXPECT_FLOAT_EQ(player.volume, 1.0f);
  EXPECT_FLOAT_EQ(player.pitch, 1.0f);
  EXPECT_FALSE(player.isPlaying());

  // Which of the three clips gets picked is left open; only the settings and the playing state are
  // checked.
  audio().PlayRandomisedSound({Beep(300), Beep(400), Beep(500)}, 0.5f, 1.5f);
  EXPECT_FLOAT_EQ(player.volume, 0.5f);
  EXPECT_FLOAT_EQ(player.pitch, 1.5f);
  EXPECT_TRUE(player.isPlaying());
}

TEST_F(AudioTest, TheSoundBankIsFoundAgainInEachScene) {
  Open();
  SoundBank* first = SoundBank::Instance();
  ASSERT_NE(first, nullptr);
  Open();
  EXPECT_NE(SoundBank::Instance(), nullptr);
  // Compared with the object in the new scene and not with the first pointer, because a new bank
  // may happen to get the old address.
  EXPECT_EQ(SoundBank::Instance(), Object("Game/SoundBank").GetComponent<SoundBank>());
}

TEST_F(AudioTest, AnAudioManagerWithoutASourceIsRefusedAtLoad) {
  Json& comps = SceneObject(scene_, "Game/AudioManager")["components"];
  // Index 1 is the AudioSource; the manager at index 0 stays.
  comps.erase(1);
  try {
    Open();
    ADD_FAILURE() << "the scene loaded";
  } catch (const engine::SceneLoadError& e) {
    EXPECT_NE(std::string(e.what()).find("AudioManager on Game/AudioManager: no AudioSource"), std::string::npos) << e.what();
  }
}

TEST_F(AudioTest, ASoundLabelThatCannotTellOnFromOffIsRefusedAtLoad) {
  SceneObject(scene_, "Canvas/SettingsView")["children"].push_back(
      {{"name", "SoundLabel"}, {"id", "soundLabel"}, {"components", Json::array({{{"type", "Text"}}})}});
  const struct {
    const char* on;
    const char* off;
  } rows[] = {{"SOUND", "SOUND"}, {"", "OFF"}, {"ON", ""}};
  // Equal texts, an empty on-text and an empty off-text must each be refused. Every row overwrites
  // both texts, so nothing carries over from the row before.
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.on) + " / " + r.off);
    Json& manager = SceneObject(scene_, "Game/AudioManager")["components"][0];
    manager["home_SoundButtonLabel"] = "#soundLabel";
    manager["soundOnText"] = r.on;
    manager["soundOffText"] = r.off;
    try {
      Open();
      ADD_FAILURE() << "the scene loaded";
    } catch (const engine::SceneLoadError& e) {
      EXPECT_NE(std::string(e.what()).find("AudioManager on Game/AudioManager: soundOnText and soundOffText"),
                std::string::npos)
          << e.what();
    }
  }
}

// The sound button of the shipped settings screen: its two states must be
// told apart at a glance, by picture, colour and wording.
class ShippedSoundButtonTest : public AudioTest {
 protected:
  // Holds copies, so a look taken before a press stays as it was afterwards.
  struct Look {
    std::string sprite;
    engine::Color color;
    std::string text;
  };
  static constexpr const char* kButton = "Canvas/SettingsView/SoundButton";
  // Replaces the fixture's world, so the JSON edits made in SetUp play no part here. The step
  // before EnableView gives the scene its first frame.
  void OpenShipped() {
    world_ = std::make_unique<engine::World>(CROWDIG_ASSET_DIR);
    world_->LoadSceneList();
    world_->LoadSceneNow(kGameScene);
    Step(0.05f);
    mm().EnableView(mm().settingsView);
  }
  Look Shown() {
    const engine::UIImage& icon = *Object(std::string(kButton) + "/Indicator").GetComponent<engine::UIImage>();
    return {icon.sprite, icon.color, Object(std::string(kButton) + "/Label").GetComponent<engine::Text>()->text};
  }
  void Press() {
    ASSERT_TRUE(Object(kButton).GetComponent<engine::Button>()->Tap());
    // Six frames of 0.05 s make 0.3 s, beyond the 0.26 s by which the pause has followed in the
    // press test above.
    for (int i = 0; i < 6; ++i) Step(0.05f);  // past the toggle's two delays
  }
  // Straight-line distance in RGB, with alpha left out. Black to white gives about 1.73, and red
  // 1.0 against red 0.5 gives exactly 0.5.
  static float Distance(const engine::Color& a, const engine::Color& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
  }
};

TEST_F(ShippedSoundButtonTest, OnAndOffDifferInPictureColourAndText) {
  OpenShipped();
  const Look firstStart = Shown();  // as the scene has it: sound is on
  Press();
  // Confirms which state the press led to, so the two looks cannot be recorded under the wrong
  // names.
  ASSERT_TRUE(audio().AudioPaused());
  const Look off = Shown();
  Press();
  ASSERT_FALSE(audio().AudioPaused());
  const Look on = Shown();

  EXPECT_NE(on.sprite, off.sprite);
  EXPECT_NE(on.text, off.text);
  // Far apart in colour, not two shades of one.
  EXPECT_GE(Distance(on.color, off.color), 0.5f) << "on and off tints are too alike";
  // The authored look is the sound-on one, so a first start does not lie.
  EXPECT_EQ(firstStart.sprite, on.sprite);
  EXPECT_EQ(firstStart.color, on.color);
  EXPECT_EQ(firstStart.text, on.text);
}

}  // namespace
