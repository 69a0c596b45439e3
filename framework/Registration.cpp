/*
 * Registers each component class with the engine under a text name. ShopManager searches cell
 * templates for the same "ShopUiItem" text, so a name changed here must change in the JSON data
 * and in that search too.
 */
#include "framework/Registration.h"

#include "engine/Reflect.h"
#include "framework/GameManager.h"
#include "framework/LevelConfig.h"
#include "framework/LevelManager.h"
#include "framework/MenuManager.h"
#include "framework/Preload.h"
#include "framework/ShopManager.h"
#include "framework/ShopUiItem.h"

namespace Framework {

void RegisterComponents() {
  engine::RegisterComponent<GameManager>("GameManager");
  engine::RegisterComponent<LevelConfig>("LevelConfig");
  engine::RegisterComponent<LevelManager>("LevelManager");
  engine::RegisterComponent<MenuManager>("MenuManager");
  engine::RegisterComponent<Preload>("Preload");
  engine::RegisterComponent<ShopManager>("ShopManager");
  engine::RegisterComponent<ShopUiItem>("ShopUiItem");
}

}  // namespace Framework
