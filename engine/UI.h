#pragma once
// The user-interface model: widgets as components, fully usable without a
// renderer. Layout is in canvas points (the canvas's reference resolution);
// the renderer only draws what these components say, and taps reach buttons
// through HitTest whether they come from a finger, the mouse or the runner.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Reflect.h"

namespace engine {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;  // origin bottom-left, canvas points
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

// The root of a screen-space interface. Its children lay out inside the
// reference resolution, scaled to the screen keeping the width (portrait).
class Canvas : public Component {
 public:
  Vector2 referenceResolution{1080, 1920};
  int sortOrder = 0;
  static void Reflect(Fields<Canvas>& f);
  // Screen pixels per canvas point for a screen of this size.
  float ScaleFor(Vector2 screen) const { return screen.x / referenceResolution.x; }
  // The layout area in canvas points: the screen less the safe area at the
  // top (Input::safeAreaTop), so top-anchored widgets sit below a notch.
  Vector2 CanvasSizeFor(Vector2 screen) const;
};

// Placement of a widget inside its parent's rectangle: anchors are fractions of
// the parent, offsets are points added to the anchored corners.
class UIRect : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 offsetMin{-50, -50};
  Vector2 offsetMax{50, 50};
  static void Reflect(Fields<UIRect>& f);
  Rect Resolve(const Rect& parent) const;
  // This widget's rectangle in canvas points, walking up to its Canvas.
  Rect WorldRect(Vector2 canvasSize) const;
};

enum class TextAlignment { Left, Center, Right };
template <>
struct EnumNames<TextAlignment> {
  static constexpr const char* names[] = {"Left", "Center", "Right"};
};

class Text : public Component {
 public:
  std::string text;
  float fontSize = 48;
  Color color = Color::White();
  TextAlignment alignment = TextAlignment::Center;
  bool bold = false;
  static void Reflect(Fields<Text>& f);
  void SetText(std::string t) { text = std::move(t); }
};

// Sprites are named shapes the renderer knows ("rounded", "circle", "coin",
// "panel", ...), or a PNG under assets/sprites/. Scenes call it "Image"; the
// C++ name keeps clear of the render layer's pixel Image.
class UIImage : public Component {
 public:
  std::string sprite = "rect";
  Color color = Color::White();
  bool raycastTarget = false;  // blocks taps to widgets below it
  static void Reflect(Fields<UIImage>& f);
};

class RawImage : public Component {
 public:
  std::shared_ptr<Material> material;
  Color color = Color::White();
  static void Reflect(Fields<RawImage>& f);
};

// A scene-authored tap target: {"target": "#id", "method": "Type.Method"}.
struct PersistentCall {
  Ref<GameObject> target;
  std::string method;
  static void Reflect(Fields<PersistentCall>& f);
};
// Read like any record, except that a bad target names the call it belongs to.
template <>
struct Codec<PersistentCall> {
  static void Read(const Json& j, PersistentCall& v, ReadContext& ctx);
  static Json Write(const PersistentCall& v, WriteContext& ctx);
};

class Button : public Component {
 public:
  bool interactable = true;
  std::vector<PersistentCall> onClick;  // scene-authored, run before code listeners
  static void Reflect(Fields<Button>& f);

  using Listener = std::function<void()>;
  // Returns an id for RemoveListener.
  int AddListener(Listener l);
  void RemoveListener(int id);
  void RemoveAllListeners();  // code listeners only; scene calls stay
  size_t listenerCount() const { return listeners_.size(); }

  // Delivers a tap: false (and nothing runs) when the button is hidden,
  // disabled or not interactable.
  bool Tap();
  bool CanTap() const { return interactable && isActiveAndEnabled(); }
  // Visual feedback state for the renderer.
  bool pressed() const { return pressed_; }
  void SetPressed(bool p) { pressed_ = p; }

  // A scene call that reaches nothing is refused when the file is checked,
  // not discovered at the first tap.
  void CollectSceneProblems(std::vector<std::string>& problems) const override;

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
  bool pressed_ = false;
};

class Slider : public Component {
 public:
  float minValue = 0;
  float maxValue = 1;
  float value = 0;
  static void Reflect(Fields<Slider>& f);
  // Fraction filled, 0 when the range is empty.
  float normalizedValue() const {
    return maxValue > minValue ? Clamp01((value - minValue) / (maxValue - minValue)) : 0.0f;
  }
};

// A clipped viewport over a content object that is dragged to scroll.
class ScrollRect : public Component {
 public:
  Ref<GameObject> content;
  bool horizontal = false;
  bool vertical = true;
  static void Reflect(Fields<ScrollRect>& f);
  // Moves the content by a drag in canvas points, clamped to its extent.
  void Scroll(Vector2 delta, Vector2 canvasSize);
};

// The topmost button under a canvas point (children draw over parents, later
// siblings over earlier ones), or null. Hidden views and buttons that cannot
// be tapped are skipped; an image marked raycastTarget stops the search.
Button* HitTest(Vector2 canvasPoint, Vector2 canvasSize);
// Taps the button at an object path; logs and returns false when the path
// finds nothing or the button cannot be tapped.
bool TapButtonAtPath(const std::string& path);

}  // namespace engine
