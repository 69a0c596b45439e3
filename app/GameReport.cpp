// The game's part of the runner report.
#include <typeindex>

#include <nlohmann/json.hpp>

#include "app/Runner.h"
#include "engine/Prefs.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "engine/audio/AudioService.h"
#include "framework/DataManager.h"
#include "framework/GameManager.h"
#include "framework/ShopManager.h"

namespace app {

namespace {

class PathNamer : public engine::RefNamer {
 public:
  std::string NameObject(const engine::GameObject* go) const override { return go->Path(); }
};

engine::Component* FindByTypeName(const std::string& name) {
  const engine::ComponentType* type = engine::ComponentRegistry::Find(name);
  if (!type) return nullptr;
  std::vector<engine::GameObject*> stack(engine::World::Current().roots().rbegin(), engine::World::Current().roots().rend());
  while (!stack.empty()) {
    engine::GameObject* g = stack.back();
    stack.pop_back();
    for (const auto& c : g->components())
      if (const engine::Component& comp = *c; std::type_index(typeid(comp)) == type->type && !c->IsPendingDestroy()) return c.get();
    const auto& kids = g->transform().children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  return nullptr;
}

// Views shown and label texts, read through the menu manager's field table.
void AddMenus(engine::Json& report) {
  engine::Component* mm = FindByTypeName("MenuManager");
  if (!mm) return;
  const engine::ComponentType* type = engine::ComponentRegistry::Find("MenuManager");
  PathNamer namer;
  engine::WriteContext ctx{&namer};
  engine::Json views = engine::Json::object(), labels = engine::Json::object();
  for (const auto& f : *type->fields) {
    const engine::Json v = f.write(mm, ctx);
    if (!v.is_string()) {
      if (v.is_null()) views[f.name] = nullptr;
      continue;
    }
    engine::GameObject* go = engine::World::Current().FindByPath(v.get<std::string>());
    if (!go) continue;
    if (auto* t = go->GetComponent<engine::Text>()) labels[f.name] = t->text;
    else if (auto* s = go->GetComponent<engine::Slider>()) labels[f.name] = {{"value", s->value}, {"maxValue", s->maxValue}};
    else views[f.name] = go->activeInHierarchy();
  }
  report["views"] = views;
  report["labels"] = labels;
}

}  // namespace

void AddGameReport(engine::Json& report) {
  AddGameStateReport(report);
  AddMenus(report);
  // Stored text is not necessarily valid UTF-8 (it is kept as found until
  // the game reads it); the report must stay writable either way.
  report["GameData"] = engine::Prefs::HasKey("GameData")
                           ? engine::Json(Framework::DataManager::ValidUtf8(engine::Prefs::GetString("GameData")))
                           : engine::Json(nullptr);
  report["NotFirstSession"] = engine::Prefs::HasKey("NotFirstSession") ? engine::Json(engine::Prefs::GetInt("NotFirstSession")) : engine::Json(nullptr);
  // The shop's view is showing; false without a shop.
  const Framework::GameManager* gm = Framework::GameManager::Instance();
  const Framework::ShopManager* shop = gm ? gm->ShopManager() : nullptr;
  report["shopOpen"] = shop && shop->IsOpen();
  // Mute is the listener pause; the sound setting lands there 0.1 s after it is applied.
  report["muted"] = engine::AudioService::Get().listenerPaused();
}

}  // namespace app
