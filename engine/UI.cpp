/*
 * Names the widgets' fields for reflection, lays out rectangles, scrolls content and turns taps
 * into calls. HitTest finds the button under a canvas point by walking the canvases from the top
 * one down, with each rectangle worked out by UIRect::WorldRect from its chain of parents.
 * Button::Tap then runs the calls wired in the scene and after them the listeners added in code.
 * ResolveCall serves both the scene check and the tap, so both report a bad call in the same
 * words.
 */
#include "engine/UI.h"

#include <algorithm>

#include "engine/FieldCodecs.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

void Canvas::Reflect(Fields<Canvas>& f) {
  f.Field("referenceResolution", &Canvas::referenceResolution).Field("sortOrder", &Canvas::sortOrder);
}

void UIRect::Reflect(Fields<UIRect>& f) {
  f.Field("anchorMin", &UIRect::anchorMin)
      .Field("anchorMax", &UIRect::anchorMax)
      .Field("offsetMin", &UIRect::offsetMin)
      .Field("offsetMax", &UIRect::offsetMax);
}

void Text::Reflect(Fields<Text>& f) {
  f.Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("color", &Text::color)
      .Field("alignment", &Text::alignment)
      .Field("bold", &Text::bold);
}

void UIImage::Reflect(Fields<UIImage>& f) {
  f.Field("sprite", &UIImage::sprite).Field("color", &UIImage::color).Field("raycastTarget", &UIImage::raycastTarget);
}

void RawImage::Reflect(Fields<RawImage>& f) { f.Field("color", &RawImage::color); }

void PersistentCall::Reflect(Fields<PersistentCall>& f) {
  // Codec<PersistentCall>::Read looks up "method" by this same name for its error text, so the two
  // must change together.
  f.Field("target", &PersistentCall::target).Field("method", &PersistentCall::method);
}

void Button::Reflect(Fields<Button>& f) {
  // Listeners added with AddListener are not among the fields; only the onClick calls are.
  f.Field("interactable", &Button::interactable).Field("onClick", &Button::onClick);
}

void Slider::Reflect(Fields<Slider>& f) {
  f.Field("minValue", &Slider::minValue).Field("maxValue", &Slider::maxValue).Field("value", &Slider::value);
}

void ScrollRect::Reflect(Fields<ScrollRect>& f) {
  f.Field("content", &ScrollRect::content).Field("horizontal", &ScrollRect::horizontal).Field("vertical", &ScrollRect::vertical);
}

Vector2 Canvas::CanvasSizeFor(Vector2 screen) const {
  const float scale = ScaleFor(screen);
  // The top inset is in screen units, so it comes off before scaling: a 1080 x 1920 screen with an
  // inset of 120 and a scale of 2 gives 540 x 900. An inset taller than the screen gives height 0.
  return {screen.x / scale, std::max(0.0f, screen.y - Input::safeAreaTop()) / scale};
}

Rect UIRect::Resolve(const Rect& p) const {
  // Anchors are fractions of the parent and offsets are added to them. In a parent 400 wide at x =
  // 0, anchors 0 and 1 with offsets 10 and -10 give x0 = 10 and x1 = 390, a width of 380.
  const float x0 = p.x + p.w * anchorMin.x + offsetMin.x;
  const float y0 = p.y + p.h * anchorMin.y + offsetMin.y;
  const float x1 = p.x + p.w * anchorMax.x + offsetMax.x;
  const float y1 = p.y + p.h * anchorMax.y + offsetMax.y;
  // The content of a scroll view moves with its object's local position.
  const Vector3 lp = transform().localPosition();
  // The local position shifts the origin but not the size, and edges that cross give size 0
  // instead of a negative one.
  return {x0 + lp.x, y0 + lp.y, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect UIRect::WorldRect(Vector2 canvasSize) const {
  std::vector<const UIRect*> chain;
  for (const Transform* t = &transform(); t; t = t->parent()) {
    // Tested before the UIRect, so a rectangle on the canvas object itself does not count; the
    // canvas size stands in for it. Objects without a UIRect are skipped, and their children
    // resolve against the next rectangle above.
    if (t->gameObject().GetComponent<Canvas>()) break;
    if (const UIRect* r = t->gameObject().GetComponent<UIRect>()) chain.push_back(r);
  }
  Rect rect{0, 0, canvasSize.x, canvasSize.y};
  // The chain was gathered from the inside out, so it is walked backwards: each rectangle needs
  // its parent's result.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) rect = (*it)->Resolve(rect);
  return rect;
}

void Codec<PersistentCall>::Read(const Json& j, PersistentCall& v, ReadContext& ctx) {
  try {
    FromJson(j, v, ctx);
  } catch (const FieldError& e) {
    const auto m = j.is_object() ? j.find("method") : j.end();
    // Without a readable method name there is nothing to add, so the first error goes on
    // unchanged.
    if (m == j.end() || !m->is_string()) throw;
    throw FieldError("call " + m->dump() + ": " + e.what());
  }
}
Json Codec<PersistentCall>::Write(const PersistentCall& v, WriteContext& ctx) { return ToJson(v, ctx); }

namespace {
// What a scene call reaches: the component and its method, or what to fix.
struct CallTarget {
  // May be set even when the call failed on its method. Only an empty problem means that both
  // pointers can be used.
  Component* component = nullptr;
  const MethodInfo* method = nullptr;
  std::string problem;
};

// "Type.Method" for every method a button may call on `go`, for the message.
std::string CallableOn(const GameObject& go) {
  std::string all;
  for (const auto& c : go.components())
    if (const Component& comp = *c; const ComponentType* t = ComponentRegistry::Find(std::type_index(typeid(comp))))
      for (const MethodInfo& m : *t->methods) all += (all.empty() ? "" : ", ") + t->name + "." + m.name;
  return all.empty() ? "it has no component with methods a button may call" : "it offers " + all;
}

// Checks go from the text of the call to the object: form, target, type, method, component. The
// first failure makes the message, so a wrong method name is reported even if the component is
// absent too. Of several components of the type on the target, the last one is used.
CallTarget ResolveCall(const PersistentCall& call) {
  CallTarget out;
  const GameObject* target = call.target.get();
  const auto dot = call.method.find('.');
  if (dot == std::string::npos) {
    out.problem = "method \"" + call.method + "\" should read \"Component.Method\", e.g. \"GameManager.ReloadScene\"";
    return out;
  }
  if (!target) {
    out.problem = "call \"" + call.method + "\" has no target; set \"target\" to the \"#id\" of the object holding the component";
    return out;
  }
  // Split at the first dot: "GameManager.ReloadScene" gives "GameManager" and "ReloadScene".
  const std::string typeName = call.method.substr(0, dot), method = call.method.substr(dot + 1);
  const ComponentType* type = ComponentRegistry::Find(typeName);
  if (!type) {
    out.problem = "call \"" + call.method + "\": there is no component \"" + typeName + "\"; on " + target->Path() + " " + CallableOn(*target);
    return out;
  }
  // The exact registered type, as the table of methods belongs to it.
  for (const auto& c : target->components())
    if (const Component& comp = *c; std::type_index(typeid(comp)) == type->type) out.component = c.get();
  for (const MethodInfo& mi : *type->methods)
    if (mi.name == method) out.method = &mi;
  if (!out.method) {
    std::string names;
    for (const MethodInfo& mi : *type->methods) names += (names.empty() ? "" : ", ") + mi.name;
    out.problem = "call \"" + call.method + "\": " + typeName + " has no method \"" + method + "\"; " +
                  (names.empty() ? "it has none a button may call" : "its methods are " + names);
  } else if (!out.component) {
    out.problem = "call \"" + call.method + "\": " + target->Path() + " has no " + typeName +
                  " component; point the target at the object that has one (" + CallableOn(*target) + ")";
  }
  return out;
}
}  // namespace

void Button::CollectSceneProblems(std::vector<std::string>& problems) const {
  for (size_t i = 0; i < onClick.size(); ++i) {
    const CallTarget t = ResolveCall(onClick[i]);
    if (!t.problem.empty())
      problems.push_back("Button on " + gameObject().Path() + ": onClick entry " + std::to_string(i) + ": " + t.problem);
  }
}

int Button::AddListener(Listener l) {
  listeners_.emplace_back(nextId_, std::move(l));
  // Returns the id stored with the listener, then steps on, so the next listener gets another one.
  return nextId_++;
}

void Button::RemoveListener(int id) {
  // An unknown id changes nothing. A listener removed during a tap still runs in that tap, because
  // Tap works on a copy.
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [&](const auto& p) { return p.first == id; }), listeners_.end());
}

void Button::RemoveAllListeners() { listeners_.clear(); }

bool Button::Tap() {
  if (!CanTap()) return false;
  // Copy first: a handler may rebuild the widget that holds this button.
  const std::vector<PersistentCall> calls = onClick;
  const auto listeners = listeners_;
  // A listener may bring down this button; the loop over listeners tests self before each one, as
  // it passes on this.
  Ref<Button> self(this);
  for (const PersistentCall& call : calls) {
    // Scene files are checked at load; this catches calls wired up in code,
    // or a target that lost its component since.
    const CallTarget t = ResolveCall(call);
    if (!t.problem.empty()) {
      Log::Error("Button on " + gameObject().Path() + ": onClick " + t.problem);
      // One bad call does not stop the others.
      continue;
    }
    World::Current().Guard(t.component, call.method.c_str(), [&] { t.method->invoke(t.component); });
  }
  for (const auto& listener : listeners) {
    if (!self) break;
    World::Current().Guard(this, "onClick", [&] { listener.second(); });
  }
  // True says the tap was accepted, even if some calls were skipped; TapButtonAtPath reads false
  // as hidden or not interactable.
  return true;
}

void ScrollRect::Scroll(Vector2 delta, Vector2 canvasSize) {
  GameObject* c = content.get();
  const UIRect* viewport = GetComponent<UIRect>();
  if (!c || !viewport) return;
  const UIRect* cr = c->GetComponent<UIRect>();
  Vector3 lp = c->transform().localPosition();
  if (horizontal) lp.x += delta.x;
  if (vertical) lp.y += delta.y;
  // Content without a UIRect has no size to limit it by, so it moves freely.
  if (cr) {
    // Vertical content hangs from the top and moves up; horizontal moves left.
    const Rect view = viewport->WorldRect(canvasSize);
    const Vector3 saved = c->transform().localPosition();
    c->transform().SetLocalPosition(Vector3(0));
    const Rect rest = cr->WorldRect(canvasSize);
    c->transform().SetLocalPosition(saved);
    // Content 500 wide in a view of 300 may go from -200 to 0. Content smaller than the view is
    // held at 0, and the inner max keeps the lower limit from passing the upper one, which
    // std::clamp requires. Both axes are limited, even one that does not scroll.
    lp.x = std::clamp(lp.x, -std::max(0.0f, rest.w - view.w), 0.0f);
    lp.y = std::clamp(lp.y, 0.0f, std::max(0.0f, rest.h - view.h));
  }
  c->transform().SetLocalPosition(lp);
}

namespace {
// Walks children last-to-first so the first hit is the one drawn on top.
Button* HitIn(const GameObject& g, Vector2 p, Vector2 canvasSize, bool& blocked) {
  // A null result has two meanings, told apart by blocked: nothing was hit here and the search
  // goes on, or an image took the point and the search ends.
  if (!g.activeInHierarchy()) return nullptr;
  const UIRect* rect = g.GetComponent<UIRect>();
  const ScrollRect* scroll = g.GetComponent<ScrollRect>();
  // A point outside the scroll view rules out its whole subtree. Other rectangles do not clip, so
  // their children can be hit outside them.
  if (scroll && rect && !rect->WorldRect(canvasSize).Contains(p)) return nullptr;  // clipped
  const auto& kids = g.transform().children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    if (Button* b = HitIn((*it)->gameObject(), p, canvasSize, blocked)) return b;
    // Comes before this object's own test, so a child image that takes raycasts also covers a
    // button on its parent.
    if (blocked) return nullptr;
  }
  if (!rect || !rect->WorldRect(canvasSize).Contains(p)) return nullptr;
  // A button that cannot be tapped is passed over, but its image can still block what lies
  // beneath.
  if (Button* b = g.GetComponent<Button>(); b && b->CanTap()) return b;
  if (const UIImage* img = g.GetComponent<UIImage>(); img && img->raycastTarget && img->enabled()) blocked = true;
  return nullptr;
}
}  // namespace

Button* HitTest(Vector2 canvasPoint, Vector2 canvasSize) {
  std::vector<Canvas*> canvases = World::Current().FindObjectsOfType<Canvas>();
  std::reverse(canvases.begin(), canvases.end());  // of equal sortOrder the later canvas draws on top
  // A stable sort keeps the reversed order among equals: A(5), B(0), C(0) is reversed to C, B, A
  // and sorted to A, C, B.
  std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortOrder > b->sortOrder; });
  for (Canvas* c : canvases) {
    if (!c->enabled()) continue;  // not drawn, not tapped
    bool blocked = false;
    if (Button* b = HitIn(c->gameObject(), canvasPoint, canvasSize, blocked)) return b;
    // An image on a higher canvas also covers the canvases below it.
    if (blocked) return nullptr;
  }
  return nullptr;
}

bool TapButtonAtPath(const std::string& path) {
  GameObject* go = World::Current().FindByPath(path);
  Button* b = go ? go->GetComponent<Button>() : nullptr;
  if (!b) {
    Log::Warning("tap: no button at \"" + path + "\"; give the full object path from the scene root, e.g. Canvas/MainView/PlayButton");
    return false;
  }
  // Goes straight to the button without HitTest, so one covered by an image can be tapped this
  // way, while CanTap still applies.
  if (!b->Tap()) {
    Log::Warning("tap: button \"" + path + "\" is hidden or not interactable right now");
    return false;
  }
  return true;
}

}  // namespace engine
