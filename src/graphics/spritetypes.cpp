/*
 * Serves name, frame size, frame count and graphics document for sprite types 0 to 12. Constant
 * rows are copied into g_table at start-up, and sprite_sizes answers null while g_filled is false.
 * Registration only sets the hooks that fill and clear the table.
 */
#include "graphics/spritetypes.h"

#include <array>

#include "core/util_startup.h"

namespace {

struct Row {
  const char* name;
  std::int32_t w, h, frames;
  const char* rgfx;
};

// The row's position is the type number, so the order matters: "Walkabout" is type 4 because it is
// the fifth row.
constexpr Row kTypes[kSpriteTypeLast + 1] = {
    {"Hero", 32, 40, 8, "heroes.rgfx"},
    {"Small Enemy", 34, 34, 1, "enemies.rgfx"},
    {"Medium Enemy", 50, 50, 1, "enemies.rgfx"},
    {"Large Enemy", 80, 80, 1, "enemies.rgfx"},
    {"Walkabout", 20, 20, 8, "walkabouts.rgfx"},
    {"Weapon", 24, 24, 2, "weapons.rgfx"},
    {"Attack", 50, 50, 3, "attacks.rgfx"},
    {"Box Border", 16, 16, 16, "boxborders.rgfx"},
    {"Portrait", 50, 50, 1, "portraits.rgfx"},
    {"Backdrop", 320, 200, 1, "backdrops.rgfx"},
    {"Enemy", 50, 50, 1, "enemies.rgfx"},
    {"Tileset", 320, 200, 1, "tilesets.rgfx"},
    {"Tileset (tilestrip)", 20, 3200, 1, "tilesets.rgfx"},
};

std::array<SpriteTypeInfo, kSpriteTypeLast + 1> g_table;
bool g_filled = false;

}  // namespace

const SpriteTypeInfo* sprite_sizes(std::int32_t type) {
  if (!g_filled || type < 0 || type > kSpriteTypeLast) return nullptr;
  // Callers get a pointer into the static table; its contents are emptied by
  // free_sprite_type_table.
  return &g_table[std::size_t(type)];
}

void init_sprite_type_table() {
  for (std::size_t i = 0; i < g_table.size(); i++) {
    const Row& r = kTypes[i];
    g_table[i] = SpriteTypeInfo{r.name, XYPair{r.w, r.h}, r.frames, r.rgfx};
  }
  // Set after the copy, so that no lookup sees a table still being filled.
  g_filled = true;
}

void free_sprite_type_table() {
  g_table = {};
  g_filled = false;
}

void register_sprite_type_steps() {
  set_core_startup_hook(CoreStartupStep::SpriteTypeTable, init_sprite_type_table);
  set_core_shutdown_hook(CoreShutdownStep::SpriteTypeTable, free_sprite_type_table);
}
