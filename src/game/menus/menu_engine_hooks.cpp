#include "game/menus/menu_engine_hooks.h"

namespace {

MenuEngineHooks g_hooks;

}  // namespace

void set_menu_engine_hooks(const MenuEngineHooks& hooks) { g_hooks = hooks; }
const MenuEngineHooks& menu_engine_hooks() { return g_hooks; }
void reset_menu_engine_hooks() { g_hooks = MenuEngineHooks{}; }
