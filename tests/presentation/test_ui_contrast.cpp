// Legibility of the shipped game scene: every button label against its
// button and every gate label against its panel must reach a contrast ratio
// of 3:1 (relative luminance, as in the usual accessibility guidelines), the
// floor for large bold text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../framework/GameSceneFixture.h"
#include "engine/UI.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Text3D.h"
#include "framework/ShopManager.h"
#include "gameplay/MathPortal.h"

using crowdig_test::GameSceneTest;
using engine::Color;

namespace {

constexpr double kMinContrast = 3.0;

double Linear(float c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double Luminance(const Color& c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }
double Contrast(const Color& a, const Color& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
Color Over(const Color& top, const Color& below) {
  const auto mix = [&](float t, float u) { return t * top.a + u * (1 - top.a); };
  return {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), 1};
}
// The weakest contrast of `text` on `fill` whatever shows through a
// translucent fill: luminance rises with every channel, so the extremes are
// a black and a white backdrop.
double WorstContrast(const Color& text, const Color& fill) {
  double worst = 1e9;
  for (const Color& backdrop : {Color::Black(), Color::White()}) {
    const Color under = Over(fill, backdrop);
    worst = std::min(worst, Contrast(Over(text, under), under));
  }
  return worst;
}
std::string Hex(const Color& c) {
  char s[16];
  const auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  std::snprintf(s, sizeof s, "#%02X%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
  return s;
}
Color Rgb(int hex, float a = 1) {
  return {((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f, (hex & 0xFF) / 255.0f, a};
}

TEST(ContrastTest, MatchesTheGuidelineFigures) {
  const struct {
    Color text, fill;
    double ratio;
  } rows[] = {
      {Color::White(), Color::Black(), 21.0},
      {Color::White(), Color::White(), 1.0},
      {Color::White(), Rgb(0x767676), 4.54},  // the lightest grey that passes 4.5:1 on white
      {Rgb(0x767676), Color::White(), 4.54},  // symmetric
      {Color::White(), Rgb(0x4FC3F7), 2.00},  // the old gate blue
      {Color::White(), Rgb(0xFFFFFF, 0.27f), 1.0},  // translucent white: a white backdrop shows through
      {Color::White(), Rgb(0x000000, 0.5f), 3.98},  // half black over white: mid grey
  };
  for (const auto& r : rows)
    EXPECT_NEAR(WorstContrast(r.text, r.fill), r.ratio, 0.01) << Hex(r.text) << " on " << Hex(r.fill);
}

// Walks the shipped game scene with the shop open, so the cells copied from
// the cell template are checked with the tint they show.
class SceneContrastTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    world_ = std::make_unique<engine::World>(CROWDIG_ASSET_DIR);
    world_->LoadSceneList();
    world_->LoadSceneNow(kGameScene);
    Frame();
    Framework::ShopManager* shop = gm().ShopManager();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(shop->localShopButton->Tap());
    Frame();
    ASSERT_FALSE(shop->VisibleCells().empty());
  }
  void ForEachObject(const std::function<void(engine::GameObject&)>& f) {
    std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& go) {
      if (go.IsPendingDestroy()) return;
      f(go);
      for (engine::Transform* child : go.transform().children()) walk(child->gameObject());
    };
    for (engine::GameObject* root : world_->roots()) walk(*root);
  }
};

TEST_F(SceneContrastTest, EveryButtonLabelStandsOutFromItsButton) {
  std::vector<std::string> checked;
  ForEachObject([&](engine::GameObject& go) {
    const engine::UIImage* fill = go.GetComponent<engine::UIImage>();
    if (!go.GetComponent<engine::Button>() || !fill) return;
    for (const engine::Text* label : go.GetComponentsInChildren<engine::Text>(true)) {
      // A cell without a price shows no text to read.
      if (label->text.empty()) continue;
      const double ratio = WorstContrast(label->color, fill->color);
      EXPECT_GE(ratio, kMinContrast) << label->gameObject().Path() << " \"" << label->text << "\": " << Hex(label->color)
                                     << " on " << Hex(fill->color) << " is " << ratio << ":1";
    }
    checked.push_back(go.Path());
  });
  // The walk reached the menus, the settings and the shop, cells included.
  for (const char* path : {"Canvas/MainView/PlayButton", "Canvas/MainView/ShopButton", "Canvas/FailView/RetryButton",
                           "Canvas/SettingsView/SoundButton", "Canvas/ShopView/RewardButton"})
    EXPECT_NE(std::find(checked.begin(), checked.end(), path), checked.end()) << path;
  EXPECT_NE(std::find_if(checked.begin(), checked.end(),
                         [](const std::string& p) { return p.find("/ShopCell") != std::string::npos; }),
            checked.end());
}

TEST_F(SceneContrastTest, EveryGateLabelStandsOutFromEachPanelItCanShow) {
  int gates = 0;
  ForEachObject([&](engine::GameObject& go) {
    MathPortal* gate = go.GetComponent<MathPortal>();
    if (!gate) return;
    ++gates;
    const engine::Text3D* label = go.GetComponentInChildren<engine::Text3D>(true);
    ASSERT_NE(label, nullptr) << go.Path();
    const struct {
      const char* panel;
      Color color;
    } panels[] = {{"good", gate->m_good.color}, {"bad", gate->m_bad.color}, {"own", gate->portalMesh->color}};
    for (const auto& p : panels) {
      const double ratio = WorstContrast(label->color, p.color);
      EXPECT_GE(ratio, kMinContrast) << go.Path() << " on its " << p.panel << " panel: " << Hex(label->color) << " on "
                                     << Hex(p.color) << " is " << ratio << ":1";
    }
  });
  EXPECT_GT(gates, 0);
}

}  // namespace
