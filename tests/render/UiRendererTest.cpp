// The UI renderer against the UI model: what is drawn where HitTest taps,
// hidden and greyed widgets, labels inside their rectangles, clipping, the
// sprites, and how few draw calls a menu takes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/Joystick.h"
#include "engine/Log.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprites.h"
#include "engine/render/UiLayout.h"
#include "engine/render/UiRenderer.h"
#include "GpuTest.h"

namespace engine::test {
namespace {

// Compares red, green and blue and ignores alpha. The default tolerance is three steps of an 8-bit
// channel, to absorb rounding in blending and storage.
bool Near(Color a, Color b, float tol = 3.0f / 255) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
// The spread between the strongest and weakest channel: 0 for any grey, 0.76 for the orange used
// in the button test.
float Saturation(Color c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }
float Brightness(Color c) { return (c.r + c.g + c.b) / 3; }

// ---------------------------------------------------------------- sprites (no GL)

TEST(SpriteAtlasTest, EveryNamedShapeIsInOneTexture) {
  SpriteAtlas atlas;
  for (const char* name : {"rect", "rounded", "panel", "circle", "coin", "icon_play", "icon_gear", "icon_sound", "icon_mute"}) {
    const Sprite* s = atlas.Find(name);
    // Stops the test on a missing shape, because the sampling helper below dereferences Find
    // without a check.
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(s->texture, atlas.texture()) << name;
    EXPECT_GE(s->uv.x, 0);
    EXPECT_LE(s->uv.xMax(), 1);
    EXPECT_LE(s->uv.yMax(), 1);
  }
  EXPECT_EQ(atlas.Find("nope"), nullptr);
  EXPECT_EQ(atlas.texture()->format(), TextureFormat::RGBA8);

  const Image& img = atlas.texture()->image();
  // Samples a shape at a fraction of its own rectangle, so the checks do not depend on where the
  // atlas packed it. (0.5, 0.5) is its middle and v grows upwards.
  const auto at = [&](const char* name, float u, float v) {
    const Sprite& s = *atlas.Find(name);
    return img.GetPixel(static_cast<int>((s.uv.x + s.uv.width * u) * img.width()),
                        static_cast<int>((s.uv.y + s.uv.height * v) * img.height()));
  };
  // Discs: opaque in the middle, empty in the corners.
  for (const char* disc : {"circle", "coin"}) {
    // The corner sample just below sits 2% in from both edges, which is outside a disc that
    // touches the sides of its rectangle.
    EXPECT_EQ(at(disc, 0.5f, 0.5f).a, 1) << disc;
    EXPECT_EQ(at(disc, 0.02f, 0.02f).a, 0) << disc;
  }
  EXPECT_EQ(at("circle", 0.5f, 0.5f), Color::White()) << "shapes are white so a tint gives their colour";
  // The face is sampled slightly off centre and the rim 3% above the bottom edge.
  const Color face = at("coin", 0.45f, 0.45f), rim = at("coin", 0.5f, 0.03f);
  EXPECT_GT(face.r, face.b + 0.2f) << "gold";
  EXPECT_LT(Brightness(rim), Brightness(face)) << "the rim is darker than the face";
  // The rounded shape: a round corner, a full edge.
  EXPECT_EQ(at("rounded", 0.01f, 0.01f).a, 0);
  // The middle of an edge is opaque right up to the border, so the curve is limited to the
  // corners.
  EXPECT_EQ(at("rounded", 0.5f, 0.01f).a, 1);
  EXPECT_EQ(at("rounded", 0.01f, 0.5f).a, 1);
  // The panel's border is darker than its middle.
  EXPECT_LT(Brightness(at("panel", 0.5f, 0.03f)), Brightness(at("panel", 0.5f, 0.5f)));
  // The play icon points right.
  EXPECT_EQ(at("icon_play", 0.5f, 0.5f).a, 1);
  EXPECT_EQ(at("icon_play", 0.9f, 0.9f).a, 0);
  // The gear has a hole.
  EXPECT_EQ(at("icon_gear", 0.5f, 0.5f).a, 0);
  // A quarter of the height above the centre, which is on the metal around the hole.
  EXPECT_EQ(at("icon_gear", 0.5f, 0.75f).a, 1);
  // One speaker for both sound icons; waves for on, a cross for muted.
  for (const char* speaker : {"icon_sound", "icon_mute"}) {
    EXPECT_EQ(at(speaker, 0.25f, 0.5f).a, 1) << speaker;
    EXPECT_EQ(at(speaker, 0.25f, 0.8f).a, 0) << speaker;
  }
  EXPECT_EQ(at("icon_sound", 0.645f, 0.5f).a, 1);  // the inner wave
  EXPECT_EQ(at("icon_mute", 0.645f, 0.5f).a, 0);
  EXPECT_EQ(at("icon_mute", 0.76f, 0.5f).a, 1);  // the crossing
  EXPECT_EQ(at("icon_sound", 0.73f, 0.5f).a, 0);  // between the waves
}

TEST(SpriteAtlasTest, NineSliceKeepsCornersSquareWhateverTheStretch) {
  SpriteAtlas atlas;
  const Sprite& rounded = *atlas.Find("rounded");
  ASSERT_TRUE(rounded.nineSlice());
  // One wide, one tall and away from the origin, one square: the corners must come out the same in
  // all three.
  for (const CanvasRect r : {CanvasRect{0, 0, 800, 100}, CanvasRect{10, 20, 100, 600}, CanvasRect{0, 0, 300, 300}}) {
    std::vector<SpriteQuad> q;
    SliceSprite(rounded, r, 28, q);
    ASSERT_EQ(q.size(), 9u);
    // The first quad starts at the sprite's left edge and the last ends at its right and top, so
    // the list runs from one corner to the opposite one.
    EXPECT_FLOAT_EQ(q[0].rect.width, 28);
    EXPECT_FLOAT_EQ(q[0].rect.height, 28) << "the corner stays square, so it stays round";
    EXPECT_FLOAT_EQ(q[8].rect.xMax(), r.xMax());
    EXPECT_FLOAT_EQ(q[8].rect.yMax(), r.yMax());
    float area = 0;
    for (const SpriteQuad& s : q) area += s.rect.width * s.rect.height;
    // Gaps would make the sum smaller and overlaps larger than the rectangle, for example 800 *
    // 100 = 80000.
    EXPECT_NEAR(area, r.width * r.height, 1e-2f) << "the slices tile the rectangle";
    // The outer texture edges must match as well, or the sprite's border would be cropped or would
    // pick up a neighbour in the atlas.
    EXPECT_FLOAT_EQ(q[0].uv.x, rounded.uv.x);
    EXPECT_FLOAT_EQ(q[8].uv.xMax(), rounded.uv.xMax());
  }
  // Thinner than two corners: a pill, half as tall corners, no middle row.
  std::vector<SpriteQuad> pill;
  // Two corners of 28 need 56 but the height is 40, so they shrink to 20. The middle row would be
  // 40 - 2 * 20 = 0 high and is dropped, leaving 3 columns by 2 rows.
  SliceSprite(rounded, {0, 0, 600, 40}, 28, pill);
  ASSERT_EQ(pill.size(), 6u);
  EXPECT_FLOAT_EQ(pill[0].rect.width, 20);
  EXPECT_FLOAT_EQ(pill[0].rect.height, 20);
  // Stretched sprites are one quad.
  std::vector<SpriteQuad> one;
  // The circle has no slices, so the corner size passed in has no effect and the quad is the
  // rectangle itself.
  SliceSprite(*atlas.Find("circle"), {5, 5, 50, 80}, 28, one);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].rect, (CanvasRect{5, 5, 50, 80}));
}

TEST(SpriteAtlasTest, PngSpritesLoadTheRightWayUp) {
  // The process id keeps test processes running at the same time from writing to the same file.
  const auto path = std::filesystem::temp_directory_path() / ("crowdig_sprite_" + std::to_string(::getpid()) + ".png");
  Image img(4, 2, TextureFormat::RGBA8);
  img.Fill(Color(0, 0, 1, 1));
  // Row 0 is the bottom of an Image, so in a picture 2 high, row 1 is the top.
  img.SetPixel(0, 1, Color(1, 0, 0, 1));  // top-left
  ASSERT_TRUE(img.WritePNG(path.string()));
  const auto sprite = LoadPngSprite(path.string(), "flag");
  // Removed before the assertion, so a failed load leaves no file behind. The checks below then
  // rely on the pixels the sprite holds in memory.
  std::filesystem::remove(path);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->sizePixels, Vector2(4, 2));
  EXPECT_EQ(sprite->texture->image().GetPixel(0, 1), Color(1, 0, 0, 1));
  EXPECT_EQ(sprite->texture->image().GetPixel(0, 0), Color(0, 0, 1, 1));
  std::string error;
  EXPECT_EQ(LoadPngSprite("/no/such.png", "x", &error), nullptr);
  EXPECT_NE(error.find("/no/such.png"), std::string::npos);
}

// ---------------------------------------------------------------- drawing

class UiRenderTest : public GpuTest {
 protected:
  // Canvas points become pixels by a factor of 0.25: 1080 gives 270 and 1920 gives 480. The pixel
  // numbers in the tests below come from this.
  static constexpr int W = 270, H = 480;  // a quarter of the 1080 x 1920 reference
  static constexpr float kScale = 0.25f;
  static constexpr Vector2 kCanvas{1080, 1920};

  void SetUp() override {
    GpuTest::SetUp();
    // A skip in the base SetUp does not stop this function, and the render target needs the
    // context.
    if (IsSkipped()) return;
    Log::SetQuiet(true);
    // Drops messages left by earlier tests, so a test that counts warnings counts its own.
    Log::ClearCaptured();
    target_ = std::make_unique<RenderTexture>(W, H);
    RenderTexture::SetActive(target_.get());
  }
  void TearDown() override {
    // TearDown also runs for a skipped test, which may have no context. The target is unset here
    // because it is destroyed later, with the fixture.
    if (context_) RenderTexture::SetActive(nullptr);
  }

  // The reference resolution keeps its default, which the tests take to be 1080 x 1920; one test
  // sets its own.
  GameObject* MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
    GameObject* go = world_.CreateObject(name);
    go->AddComponent<Canvas>()->sortOrder = sortOrder;
    return go;
  }
  // Both anchors sit on the parent's bottom-left corner, so the rectangle is in canvas points from
  // there. {200, 600, 400, 400} gives offsets (200, 600) and (600, 1000).
  GameObject* Widget(GameObject* parent, const std::string& name, Rect r) {
    GameObject* go = world_.CreateObject(name, &parent->transform());
    auto* ui = go->AddComponent<UIRect>();
    ui->anchorMin = ui->anchorMax = Vector2(0, 0);
    ui->offsetMin = Vector2(r.x, r.y);
    ui->offsetMax = Vector2(r.x + r.w, r.y + r.h);
    return go;
  }
  // Fills its parent: the anchors span it from corner to corner and the offsets are zero.
  GameObject* View(GameObject* parent, const std::string& name) {
    GameObject* go = world_.CreateObject(name, &parent->transform());
    auto* ui = go->AddComponent<UIRect>();
    ui->anchorMin = Vector2(0, 0);
    ui->anchorMax = Vector2(1, 1);
    ui->offsetMin = ui->offsetMax = Vector2(0, 0);
    return go;
  }
  UIImage* AddImage(GameObject* go, Color c, const std::string& sprite = "rect") {
    auto* img = go->AddComponent<UIImage>();
    img->color = c;
    img->sprite = sprite;
    // Set so that the image can take taps and HitTest can find the button placed on the same
    // object.
    img->raycastTarget = true;
    return img;
  }
  Button* MakeButton(GameObject* parent, const std::string& name, Rect r, Color c, const std::string& sprite = "rect") {
    GameObject* go = Widget(parent, name, r);
    AddImage(go, c, sprite);
    return go->AddComponent<Button>();
  }
  Text* AddText(GameObject* go, const std::string& s, float size, TextAlignment align = TextAlignment::Center, bool bold = false) {
    auto* t = go->AddComponent<Text>();
    t->text = s;
    t->fontSize = size;
    t->alignment = align;
    t->bold = bold;
    return t;
  }

  // Draws one complete frame and returns it, so a test can change a widget and call this again to
  // see the effect. The number of draw calls is left in calls_, which the next call overwrites.
  Image Render(float safeAreaTop = 0, Color background = Color::Black()) {
    RenderTexture::ClearActive(background);
    calls_ = ui_.Draw(world_, {W, H}, safeAreaTop);
    return RenderTexture::ReadActivePixels(0, 0, W, H, TextureFormat::RGBA8);
  }
  // Pixels brighter than `threshold`, and their bounds.
  struct Ink {
    int count = 0;
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    double sumX = 0;
    double centreX() const { return count ? sumX / count : 0; }
  };
  static Ink InkOf(const Image& img, float threshold = 0.3f) {
    Ink ink;
    for (int y = 0; y < img.height(); ++y) {
      for (int x = 0; x < img.width(); ++x) {
        // A pixel exactly at the threshold does not count. Brightness is the mean of the channels,
        // so pure red, at about 0.33, just passes the default.
        if (Brightness(img.GetPixel(x, y)) <= threshold) continue;
        ++ink.count;
        ink.sumX += x;
        ink.x0 = std::min(ink.x0, x), ink.y0 = std::min(ink.y0, y);
        ink.x1 = std::max(ink.x1, x), ink.y1 = std::max(ink.y1, y);
      }
    }
    return ink;
  }
  // Takes the middle of the pixel, not its corner: pixel (0, 0) maps to canvas point (2, 2). This
  // keeps a tap off the border between two widgets.
  static Vector2 CanvasPointOfPixel(int x, int y) { return Vector2(x + 0.5f, y + 0.5f) / kScale; }

  World world_;
  Renderer renderer_;
  // Built from the renderer above, so the two must keep this order.
  UiRenderer ui_{renderer_};
  std::unique_ptr<RenderTexture> target_;
  int calls_ = 0;
};

TEST_F(UiRenderTest, EveryPixelShowsTheButtonHitTestPicksThere) {
  GameObject* canvas = MakeCanvas();
  GameObject* back = View(canvas, "Back");
  GameObject* front = View(canvas, "Front");
  const Color red(1, 0, 0, 1), blue(0, 0, 1, 1), green(0, 1, 0, 1);
  Button* a = MakeButton(back, "A", {200, 600, 400, 400}, red);
  Button* b = MakeButton(front, "B", {400, 800, 400, 400}, blue);
  // C sits in the corner of A, at pixels 50 to 80 across and 150 to 180 up, so a parent drawn over
  // its child would show as red there.
  Button* c = MakeButton(&a->gameObject(), "C", {0, 0, 120, 120}, green);  // a child over its parent
  const Image img = Render();
  EXPECT_GT(calls_, 0);
  int checked = 0;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      // The expected colour comes from HitTest itself, so what a player sees and what a tap finds
      // are compared pixel by pixel, overlaps included.
      const Button* hit = HitTest(CanvasPointOfPixel(x, y), kCanvas);
      const Color expected = hit == a ? red : hit == b ? blue : hit == c ? green : Color::Black();
      // An assertion, so the first wrong pixel ends the test instead of reporting up to 129600 of
      // them.
      ASSERT_TRUE(Near(img.GetPixel(x, y), expected)) << "pixel " << x << "," << y;
      checked += hit != nullptr;
    }
  }
  // A and B cover 100 x 100 pixels each and share 50 x 50, which makes 17500. C lies within A and
  // adds nothing. Without this count, a HitTest that found nothing over a black image would pass.
  EXPECT_EQ(checked, 100 * 100 + 100 * 100 - 50 * 50);
}

TEST_F(UiRenderTest, HiddenViewsAndDisabledGraphicsDrawNothing) {
  GameObject* canvas = MakeCanvas();
  GameObject* view = View(canvas, "View");
  AddImage(view, Color(0.2f, 0.3f, 0.4f, 1));
  Button* b = MakeButton(view, "B", {100, 100, 400, 200}, Color(1, 1, 0, 1), "rounded");
  AddText(Widget(&b->gameObject(), "Label", {0, 0, 400, 200}), "PLAY", 80);
  Render();
  // Shows that the view draws when visible; otherwise the zeros below would prove nothing.
  ASSERT_GT(calls_, 0);

  view->SetActive(false);
  Image img = Render();
  EXPECT_EQ(calls_, 0);
  EXPECT_EQ(InkOf(img, 0.01f).count, 0) << "a hidden view draws nothing";

  // Active again, so that from here on the disabled components alone can account for an empty
  // image.
  view->SetActive(true);
  view->GetComponent<UIImage>()->SetEnabled(false);
  b->GetComponent<UIImage>()->SetEnabled(false);
  // The button's first child is its label. It has to be switched off too, since disabling the
  // button's image does not disable the text.
  b->gameObject().transform().GetChild(0)->gameObject().GetComponent<Text>()->SetEnabled(false);
  img = Render();
  EXPECT_EQ(InkOf(img, 0.01f).count, 0) << "disabled graphics draw nothing";

  canvas->GetComponent<Canvas>()->SetEnabled(false);
  // The view's image is enabled again, so the disabled canvas is the one thing left that can hide
  // it.
  view->GetComponent<UIImage>()->SetEnabled(true);
  img = Render();
  EXPECT_EQ(InkOf(img, 0.01f).count, 0) << "a disabled canvas draws nothing";
}

TEST_F(UiRenderTest, GreyedAndPressedButtonsLookDifferent) {
  GameObject* canvas = MakeCanvas();
  const Color orange(1.0f, 0.54f, 0.24f, 1);
  Button* b = MakeButton(canvas, "B", {200, 800, 600, 200}, orange, "rounded");
  // The button spans 200 to 800 by 800 to 1000 points, so its centre (500, 900) is pixel (125,
  // 225). Each call renders a new frame and so picks up the state set just before it.
  const auto centre = [&] { return Render().GetPixel(125, 225); };
  const Color normal = centre();
  EXPECT_TRUE(Near(normal, orange)) << normal.r << " " << normal.g << " " << normal.b;
  b->interactable = false;
  const Color greyed = centre();
  // The orange has a saturation of 0.76, so the greyed colour must stay below about 0.38.
  EXPECT_LT(Saturation(greyed), Saturation(normal) * 0.5f) << "greyed: mostly grey";
  // Losing colour is not enough: brightness and red together must also move by a visible amount.
  EXPECT_GT(std::abs(Brightness(greyed) - Brightness(normal)) + std::abs(greyed.r - normal.r), 0.1f);
  b->interactable = true;
  b->SetPressed(true);
  const Color pressed = centre();
  EXPECT_LT(Brightness(pressed), Brightness(normal) - 0.05f) << "pressed: darker";
  b->SetPressed(false);
  // Neither the greyed nor the pressed look may stick once the state is cleared.
  EXPECT_TRUE(Near(centre(), normal));
}

TEST_F(UiRenderTest, LabelTextLandsInsideItsRectByAlignment) {
  GameObject* canvas = MakeCanvas();
  const Rect rect{240, 900, 600, 120};  // pixels x 60..210, y 225..255
  GameObject* label = Widget(canvas, "Label", rect);
  Text* text = AddText(label, "Level 12", 80);
  // Allows one pixel of spill on each side for smoothed glyph edges: the maximums are inclusive,
  // so 210 and 255 are already one past the rectangle. An empty Ink would pass, which is why other
  // checks go with it.
  const auto inside = [&](const Ink& ink) {
    return ink.x0 >= 60 - 1 && ink.x1 <= 210 && ink.y0 >= 225 - 1 && ink.y1 <= 255;
  };
  Ink centred = InkOf(Render());
  ASSERT_GT(centred.count, 40) << "the text must be visible";
  EXPECT_TRUE(inside(centred)) << centred.x0 << ".." << centred.x1 << ", " << centred.y0 << ".." << centred.y1;
  // The middle of the rectangle is (60 + 210) / 2 = 135. The tolerance covers glyphs that carry
  // unequal ink on the two sides.
  EXPECT_NEAR(centred.centreX(), 135, 8);

  text->alignment = TextAlignment::Left;
  const Ink left = InkOf(Render());
  EXPECT_TRUE(inside(left));
  // Touching the edge within two pixels also proves there is ink, since an empty result has a huge
  // x0.
  EXPECT_LE(left.x0, 62);
  text->alignment = TextAlignment::Right;
  const Ink right = InkOf(Render());
  EXPECT_TRUE(inside(right));
  EXPECT_GE(right.x1, 206);
  // Compares the three alignments with each other, so a label that ignored its alignment would
  // fail here.
  EXPECT_LT(left.centreX(), centred.centreX() - 20);
  EXPECT_GT(right.centreX(), centred.centreX() + 20);

  // Bold uses the bold font: more ink for the same text.
  text->alignment = TextAlignment::Center;
  text->bold = true;
  // Asks for 15% more ink, so a small difference from smoothing is not taken for a bold font.
  EXPECT_GT(InkOf(Render()).count, centred.count * 1.15);

  // Too long for its rectangle: shrunk to fit rather than spilling out.
  text->text = "WWWWWWWWWWWWWWWWWWWWWWWWWWWW";
  const Ink shrunk = InkOf(Render());
  // Text that was dropped rather than shrunk would lie inside the rectangle too, so some ink is
  // required.
  EXPECT_GT(shrunk.count, 40);
  EXPECT_TRUE(inside(shrunk)) << shrunk.x0 << ".." << shrunk.x1;

  // Colour is the label's.
  text->text = "OK";
  text->color = Color(1, 0, 0, 1);
  const Image red = Render();
  int reds = 0;
  for (int y = 225; y < 255; ++y)
    for (int x = 60; x < 210; ++x) reds += red.GetPixel(x, y).r > 0.9f && red.GetPixel(x, y).g < 0.1f;
  // Each counted pixel is strongly red with almost no green, which white text would not satisfy.
  EXPECT_GT(reds, 20);

  // Empty labels draw nothing at all.
  text->text.clear();
  EXPECT_EQ(InkOf(Render(), 0.01f).count, 0);
  // Not even an empty draw call is spent on a label without text.
  EXPECT_EQ(calls_, 0);
}

TEST_F(UiRenderTest, UnknownSpriteWarnsOnceWithThePathAndDrawsARect) {
  GameObject* canvas = MakeCanvas();
  GameObject* view = View(canvas, "MainView");
  GameObject* w = Widget(view, "Badge", {400, 400, 200, 200});
  AddImage(w, Color::White(), "no_such_sprite");
  const Image img = Render();
  // A second frame of the same scene, which would repeat the warning if it were given per frame.
  Render();
  EXPECT_TRUE(Near(img.GetPixel(125, 125), Color::White()));
  // The badge covers pixels 100 to 150, so (101, 101) is right at its corner, where a rounded
  // fallback would be cut away.
  EXPECT_TRUE(Near(img.GetPixel(101, 101), Color::White())) << "drawn as a plain rect, corners included";
  int warnings = 0;
  for (const auto& e : Log::Captured()) {
    if (e.text.find("no_such_sprite") == std::string::npos) continue;
    ++warnings;
    // The message must give the full path through the scene, so that the widget can be found from
    // the log.
    EXPECT_NE(e.text.find("Canvas/MainView/Badge"), std::string::npos) << e.text;
  }
  EXPECT_EQ(warnings, 1) << "once, not every frame";
}

TEST_F(UiRenderTest, PngSpriteFromTheAssetFolderIsDrawnStretched) {
  const auto dir = std::filesystem::temp_directory_path() / ("crowdig_ui_assets_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "sprites");
  Image png(2, 2, TextureFormat::RGBA8);
  png.Fill(Color(0, 0, 1, 1));
  png.SetPixel(0, 1, Color(1, 0, 0, 1));  // top-left red
  png.SetPixel(1, 1, Color(1, 0, 0, 1));  // top-right red
  ASSERT_TRUE(png.WritePNG((dir / "sprites" / "flag.png").string()));
  {
    // A separate world that reads its assets from the temporary folder. The inner block destroys
    // it before the folder is deleted.
    World assets(dir.string());
    GameObject* canvas = assets.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* w = assets.CreateObject("Flag", &canvas->transform());
    auto* ui = w->AddComponent<UIRect>();
    ui->anchorMin = ui->anchorMax = Vector2(0, 0);
    ui->offsetMax = Vector2(400, 400);  // pixels 0..100
    // The name has no folder or extension, and the file written above is sprites/flag.png. The
    // image colour is left alone because the checks expect the PNG's own colours.
    w->AddComponent<UIImage>()->sprite = "flag";
    RenderTexture::ClearActive(Color::Black());
    // The fixture's renderer draws a different world here, so the sprite has to be found through
    // the world being drawn.
    ui_.Draw(assets, {W, H});
    const Image img = RenderTexture::ReadActivePixels(0, 0, W, H, TextureFormat::RGBA8);
    // Two rows of pixels are stretched over 100, so y = 90 falls in the red top row and y = 10 in
    // the blue bottom row.
    EXPECT_TRUE(Near(img.GetPixel(50, 90), Color(1, 0, 0, 1))) << "the PNG's top row at the top";
    EXPECT_TRUE(Near(img.GetPixel(50, 10), Color(0, 0, 1, 1)));
    EXPECT_TRUE(Near(img.GetPixel(150, 50), Color::Black()));
    // An unknown sprite would be logged by name, so no message may mention it.
    for (const auto& e : Log::Captured()) EXPECT_EQ(e.text.find("flag"), std::string::npos) << e.text;
  }
  std::filesystem::remove_all(dir);
}

TEST_F(UiRenderTest, RoundedCornersAreCutAndEdgesFull) {
  GameObject* canvas = MakeCanvas();
  MakeButton(canvas, "Wide", {0, 0, 1080, 400}, Color::White(), "rounded");  // pixels 0..270 x 0..100
  const Image img = Render();
  EXPECT_LT(img.GetPixel(0, 0).r, 0.2f) << "corner cut";
  // The opposite corner: the button ends at 270 x 100, so its last pixel is (269, 99).
  EXPECT_LT(img.GetPixel(269, 99).r, 0.2f);
  EXPECT_GT(img.GetPixel(135, 0).r, 0.8f) << "bottom edge full";
  EXPECT_GT(img.GetPixel(0, 50).r, 0.8f) << "left edge full";
  // The cut is the same size along both edges of the corner: round, not stretched.
  int cutX = 0, cutY = 0;
  while (cutX < 50 && img.GetPixel(cutX, 0).r < 0.5f) ++cutX;
  while (cutY < 50 && img.GetPixel(0, cutY).r < 0.5f) ++cutY;
  // At least one pixel must be cut. The two walks above stop at 50, so a button that was not drawn
  // cannot make them run on.
  EXPECT_GT(cutX, 0);
  EXPECT_NEAR(cutX, cutY, 1);
}

TEST_F(UiRenderTest, ScrollViewClipsItsContent) {
  GameObject* canvas = MakeCanvas();
  GameObject* viewport = Widget(canvas, "Scroll", {200, 400, 400, 400});  // pixels 50..150 x 100..200
  viewport->AddComponent<ScrollRect>();
  // Placed relative to the viewport, this covers canvas points 0 to 800 by 0 to 1200, or pixels 0
  // to 200 by 0 to 300. It spills over all four sides of the viewport.
  GameObject* content = Widget(viewport, "Content", {-200, -400, 800, 1200});
  AddImage(content, Color(0, 1, 0, 1));
  const Image img = Render();
  EXPECT_TRUE(Near(img.GetPixel(100, 150), Color(0, 1, 0, 1)));
  // This point and the next are inside the content, so clipping alone can make them black.
  EXPECT_TRUE(Near(img.GetPixel(30, 150), Color::Black())) << "left of the viewport";
  EXPECT_TRUE(Near(img.GetPixel(100, 220), Color::Black())) << "above the viewport";
  const Ink ink = InkOf(img, 0.1f);
  EXPECT_EQ(ink.x0, 50);
  // The viewport ends at 150 and the bound is inclusive, so the last lit column is 149.
  EXPECT_EQ(ink.x1, 149);
  EXPECT_EQ(ink.y0, 100);
  EXPECT_EQ(ink.y1, 199);
}

TEST_F(UiRenderTest, SliderFillsToItsValue) {
  GameObject* canvas = MakeCanvas();
  GameObject* bar = Widget(canvas, "Progress", {140, 900, 800, 80});  // pixels 35..235
  AddImage(bar, Color(0.2f, 0.2f, 0.2f, 1));
  auto* slider = bar->AddComponent<Slider>();
  slider->maxValue = 10;
  // Half of the maximum of 10, so the fill should cover 100 of the bar's 200 pixels and end at 35
  // + 100 = 135.
  slider->value = 5;
  Image img = Render();
  // Row 235 is the middle of the bar, which spans 225 to 245. One sample is left of the half-way
  // point and one right of it.
  const Color fill = img.GetPixel(80, 235), empty = img.GetPixel(200, 235);
  // Past the value, the bar's own image shows through unchanged.
  EXPECT_TRUE(Near(empty, Color(0.2f, 0.2f, 0.2f, 1)));
  EXPECT_GT(Brightness(fill), Brightness(empty) + 0.3f) << "a lighter or accent fill";
  // The fill ends at half the bar.
  int end = 35;
  while (end < 235 && !Near(img.GetPixel(end + 1, 235), empty, 0.05f)) ++end;
  // The walk stops at the last pixel that still differs from the empty colour. Two pixels of slack
  // allow for a soft or rounded end.
  EXPECT_NEAR(end, 135, 2);
  slider->value = 0;
  img = Render();
  EXPECT_TRUE(Near(img.GetPixel(80, 235), empty)) << "no fill at zero";
}

TEST_F(UiRenderTest, RawImageShowsItsMaterialTextureTinted) {
  GameObject* canvas = MakeCanvas();
  GameObject* w = Widget(canvas, "Preview", {0, 0, 400, 400});
  auto* raw = w->AddComponent<RawImage>();
  auto tex = std::make_shared<Texture>(2, 2, TextureFormat::RGBA8);
  tex->image().Fill(Color(0, 1, 1, 1));
  tex->Apply();
  raw->material = std::make_shared<Material>("unlit");
  raw->material->SetTexture("_MainTex", tex);
  raw->color = Color(1, 0.5f, 1, 1);
  const Image img = Render();
  // Texture times tint, channel by channel: (0, 1, 1) by (1, 0.5, 1) gives (0, 0.5, 1). The
  // tolerance is a little wider because 0.5 has no exact 8-bit value.
  EXPECT_TRUE(Near(img.GetPixel(50, 50), Color(0, 0.5f, 1, 1), 4.0f / 255));
}

TEST_F(UiRenderTest, JoystickShowsOnlyWhileHeld) {
  GameObject* canvas = MakeCanvas();
  auto* stick = View(canvas, "Joystick")->AddComponent<Joystick>();
  stick->radius = 160;  // 40 pixels
  // An idle joystick leaves no trace, although its view fills the canvas.
  EXPECT_EQ(InkOf(Render(), 0.01f).count, 0);
  // The press sets where the circle appears, and the radius of 160 points is 40 pixels around
  // (135, 150).
  stick->Press(0, {540, 600});  // pixel 135, 150
  // The pointer id matches the press. The drag is 100 points, less than the radius, so the knob
  // follows the finger the full 25 pixels.
  stick->Drag(0, {640, 600});   // knob at pixel 160, 150
  const Image img = Render();
  // The base is sampled 25 pixels left of the centre and the knob 25 to the right, so the knob
  // does not cover the base sample.
  const float base = Brightness(img.GetPixel(110, 150)), knob = Brightness(img.GetPixel(160, 150));
  EXPECT_GT(base, 0.1f) << "translucent base";
  EXPECT_LT(base, 0.5f);
  EXPECT_GT(knob, base + 0.3f) << "the knob is brighter";
  // 50 pixels above the centre, beyond the radius of 40.
  EXPECT_LT(Brightness(img.GetPixel(135, 200)), 0.01f) << "nothing outside the circle";
  stick->Release(0);
  EXPECT_EQ(InkOf(Render(), 0.01f).count, 0);
}

TEST_F(UiRenderTest, CanvasesDrawBySortOrderThenSceneOrder) {
  // Created first but with the highest sortOrder, so drawing in scene order alone would bury it.
  GameObject* high = MakeCanvas("High", 2);
  GameObject* first = MakeCanvas("First", 0);
  GameObject* second = MakeCanvas("Second", 0);
  MakeButton(high, "H", {0, 0, 200, 200}, Color(1, 0, 0, 1));
  MakeButton(first, "F", {0, 0, 400, 400}, Color(0, 1, 0, 1));
  Button* s = MakeButton(second, "S", {0, 0, 400, 400}, Color(0, 0, 1, 1));
  const Image img = Render();
  // Pixel (20, 20) lies in all three buttons; (80, 80) lies outside the 50-pixel red one, so it
  // compares the two canvases of equal order.
  EXPECT_TRUE(Near(img.GetPixel(20, 20), Color(1, 0, 0, 1))) << "the highest sortOrder is on top";
  EXPECT_TRUE(Near(img.GetPixel(80, 80), Color(0, 0, 1, 1))) << "equal sortOrder: the later canvas on top";
  EXPECT_EQ(HitTest(CanvasPointOfPixel(80, 80), kCanvas), s) << "and HitTest agrees";
}

TEST_F(UiRenderTest, OtherReferenceResolutionsMapLikeTheModel) {
  GameObject* canvas = MakeCanvas();
  canvas->GetComponent<Canvas>()->referenceResolution = {540, 960};  // 2 canvas points per reference point here
  Button* b = MakeButton(canvas, "B", {100, 200, 100, 50}, Color(1, 1, 1, 1));
  const Image img = Render();
  const Ink ink = InkOf(img);
  const Canvas& c = *canvas->GetComponent<Canvas>();
  // 270 / 540 and 480 / 960 are both 0.5. The button then covers pixels 50 to 99 across and 100 to
  // 124 up.
  const float scale = c.ScaleFor({W, H});
  const Rect r = b->GetComponent<UIRect>()->WorldRect(c.CanvasSizeFor({W, H}));
  EXPECT_EQ(ink.x0, static_cast<int>(r.x * scale));
  // The model gives the edge just past the button, while Ink holds the last lit pixel, hence the 1
  // taken off.
  EXPECT_EQ(ink.x1, static_cast<int>((r.x + r.w) * scale) - 1);
  EXPECT_EQ(ink.y0, static_cast<int>(r.y * scale));
  EXPECT_EQ(ink.y1, static_cast<int>((r.y + r.h) * scale) - 1);
  // Half a pixel inside the drawn corner hits the button and half a pixel to its left misses, so
  // drawing and taps agree to the pixel.
  EXPECT_EQ(HitTest(Vector2(ink.x0 + 0.5f, ink.y0 + 0.5f) / scale, c.CanvasSizeFor({W, H})), b);
  EXPECT_EQ(HitTest(Vector2(ink.x0 - 0.5f, ink.y0 + 0.5f) / scale, c.CanvasSizeFor({W, H})), nullptr);
}

TEST_F(UiRenderTest, SafeAreaMovesTopAnchoredWidgetsBelowTheNotchAndTapsFollow) {
  GameObject* canvas = MakeCanvas();
  GameObject* go = world_.CreateObject("Top", &canvas->transform());
  auto* ui = go->AddComponent<UIRect>();
  // Anchored to the middle of the top edge, so the widget moves with the top of the usable area.
  // Its offsets are measured down and sideways from there.
  ui->anchorMin = ui->anchorMax = Vector2(0.5f, 1);
  ui->offsetMin = Vector2(-200, -200);
  ui->offsetMax = Vector2(200, 0);  // pixels 85..185, top 50 px high at the top edge
  AddImage(go, Color::White());
  Button* b = go->AddComponent<Button>();
  // With no safe area the widget reaches the top row, pixel 479, which is the baseline for the
  // shift below.
  EXPECT_EQ(InkOf(Render()).y1, H - 1);
  const float notch = 40;
  const Ink ink = InkOf(Render(notch));
  // The notch is in screen pixels: the top row moves from 479 to 439. The bottom row becomes 480 -
  // 50 - 40 = 390, so the widget has moved without being squeezed.
  EXPECT_EQ(ink.y1, H - 1 - static_cast<int>(notch)) << "the top edge sits under the safe area";
  EXPECT_EQ(ink.y0, H - 50 - static_cast<int>(notch));
  // A tap has to go through a layout with the same notch as the draw, or it would be tested 40
  // pixels away from what is shown.
  const UiLayout layout = UiLayoutFor(*canvas->GetComponent<Canvas>(), {W, H}, notch);
  // The middle of the top lit pixel hits and the next pixel up misses, so the strip under the
  // notch takes no taps for this button.
  EXPECT_EQ(HitTest(layout.ToCanvas({135, ink.y1 + 0.5f}), layout.canvasSize), b);
  EXPECT_EQ(HitTest(layout.ToCanvas({135, ink.y1 + 1.5f}), layout.canvasSize), nullptr);
}

TEST_F(UiRenderTest, AMenuIsAFewDrawCalls) {
  GameObject* canvas = MakeCanvas();
  GameObject* view = View(canvas, "MainView");
  AddImage(view, Color(0.1f, 0.15f, 0.3f, 0.6f));
  AddText(Widget(view, "Title", {90, 1300, 900, 220}), "crowdig", 150, TextAlignment::Center, true);
  AddText(Widget(view, "Tagline", {60, 1180, 960, 80}), "dig through the food", 44);
  for (int i = 0; i < 5; ++i) {
    Button* b = MakeButton(view, "Button" + std::to_string(i), {280, 200.0f + i * 200, 520, 160},
                           Color(0.2f + 0.15f * i, 0.7f, 0.4f, 1), "rounded");
    // The label is a child of its button, so in scene order texts and shapes alternate five times.
    AddText(Widget(&b->gameObject(), "Label", {0, 0, 520, 160}), "BUTTON " + std::to_string(i), 52, TextAlignment::Center,
            true);
  }
  GameObject* coin = Widget(view, "Coin", {780, 1800, 70, 70});
  AddImage(coin, Color(1, 0.82f, 0.25f, 1), "coin");
  // The shapes, the regular tagline and the bold texts use three textures between them, so the
  // limit of 4 leaves one call to spare.
  const Image img = Render();
  // Shapes share the sprite atlas and labels their font atlas: one call per
  // texture, however the widgets interleave.
  EXPECT_LE(calls_, 4);
  // Labels still draw over their buttons.
  for (int i = 0; i < 5; ++i) {
    // Button 2, for example, spans 600 to 760 points, so rows 150 to 189 are searched.
    const int y0 = static_cast<int>((200 + i * 200) * kScale), y1 = static_cast<int>((360 + i * 200) * kScale);
    int white = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 70; x < 200; ++x) white += Brightness(img.GetPixel(x, y)) > 0.9f;
    // The lightest button colour has a brightness of about 0.63, so pixels above 0.9 can come only
    // from the label.
    EXPECT_GT(white, 15) << "label " << i;
  }
}

// Regrouping by texture must never move a graphic across one it overlaps:
// panel, label over it, a panel over the label, and a label over that.
TEST_F(UiRenderTest, OverlapOrderSurvivesBatching) {
  GameObject* canvas = MakeCanvas();
  GameObject* bottom = Widget(canvas, "Bottom", {0, 0, 800, 800});
  AddImage(bottom, Color(0, 0, 1, 1));
  // White text inside the area that the green cover takes over; drawing all texts last would bring
  // it back on top.
  AddText(Widget(bottom, "Hidden", {0, 0, 800, 400}), "HIDDEN", 120, TextAlignment::Center, true);
  GameObject* cover = Widget(canvas, "Cover", {0, 0, 800, 400});  // covers the first label
  AddImage(cover, Color(0, 1, 0, 1));
  // Lies above the cover, on the part of the blue panel that stays visible, so this label must
  // survive.
  AddText(Widget(canvas, "Shown", {0, 400, 800, 400}), "SHOWN", 120, TextAlignment::Center, true);
  const Image img = Render();
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_TRUE(Near(img.GetPixel(x, y), Color(0, 1, 0, 1))) << x << "," << y;
  int white = 0;
  for (int y = 100; y < 200; ++y)
    for (int x = 0; x < 200; ++x) white += Brightness(img.GetPixel(x, y)) > 0.9f;
  EXPECT_GT(white, 50) << "the top label is over the blue panel";
  // Four graphics in strict order take at most four calls, so keeping the overlap right may not
  // cost more than that.
  EXPECT_LE(calls_, 4);
}

TEST_F(UiRenderTest, WithoutAContextNothingIsDrawn) {
  GameObject* canvas = MakeCanvas();
  MakeButton(canvas, "B", {0, 0, 400, 400}, Color::White());
  // The target is unset while the context is still current, and then the context is released.
  RenderTexture::SetActive(nullptr);
  GraphicsContext::ReleaseCurrent();
  // Returning 0 means the renderer noticed the missing context before making a draw call, although
  // the world has a visible button.
  EXPECT_EQ(ui_.Draw(world_, {W, H}), 0);
  // Made current again for TearDown and for the destructors of the graphics objects, which run
  // after this.
  context_->MakeCurrent();
}

}  // namespace
}  // namespace engine::test
