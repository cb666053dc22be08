/*
 * Keeps the run-time table of sprite types, from -1 to 12, that sprite_sizes looks up. The
 * constant rows are copied into g_table by init_sprite_type_table, and g_filled makes lookups
 * return null before that and after free_sprite_type_table. register_sprite_type_steps only sets
 * the hooks, so the table is still empty when it returns.
 */
#include "graphics/sprites/spritetypes.h"

#include <array>

#include "core/util_startup.h"

namespace {

struct Row {
  const char* name;
  std::int32_t w, h, frames;
  const char* rgfx;
  bool paletted;
  std::int32_t limit_word, limit_offset;
};

// 12 - (-1) + 1 = 14 rows. Their order is the type number, starting at -1, so a row can't be moved
// without renumbering types.
constexpr std::size_t kRows = kSpriteTypeLast - kSpriteTypeFirst + 1;
constexpr Row kTypes[kRows] = {
    {"Frame or Asset", 16, 16, 1, "", true, -1, 0},
    {"Hero", 32, 40, 8, "heroes.rgfx", true, 26, 0},
    {"Small Enemy", 34, 34, 1, "enemies.rgfx", true, 27, 0},
    {"Medium Enemy", 50, 50, 1, "enemies.rgfx", true, 28, 0},
    {"Large Enemy", 80, 80, 1, "enemies.rgfx", true, 29, 0},
    {"Walkabout", 20, 20, 8, "walkabouts.rgfx", true, 30, 0},
    {"Weapon", 24, 24, 2, "weapons.rgfx", true, 31, 0},
    {"Attack", 50, 50, 3, "attacks.rgfx", true, 32, 0},
    {"Box Border", 16, 16, 16, "boxborders.rgfx", true, 83, 0},
    {"Portrait", 50, 50, 1, "portraits.rgfx", true, 84, 0},
    {"Backdrop", 320, 200, 1, "backdrops.rgfx", false, 100, -1},
    {"Enemy", 50, 50, 1, "enemies.rgfx", true, 220, 0},
    {"Tileset", 320, 200, 1, "tilesets.rgfx", false, 33, 0},
    {"Tileset (tilestrip)", 20, 3200, 1, "tilesets.rgfx", false, 33, 0},
};

std::array<SpriteTypeInfo, kRows> g_table;
bool g_filled = false;

}  // namespace

const SpriteTypeInfo* sprite_sizes(std::int32_t type) {
  if (!g_filled || type < kSpriteTypeFirst || type > kSpriteTypeLast) return nullptr;
  // Type -1 is entry 0 and type 12 entry 13. The pointer leads into the static table, whose
  // contents are cleared at shut-down.
  return &g_table[std::size_t(type - kSpriteTypeFirst)];
}

void init_sprite_type_table() {
  for (std::size_t i = 0; i < g_table.size(); i++) {
    const Row& r = kTypes[i];
    g_table[i] = SpriteTypeInfo{r.name, XYPair{r.w, r.h}, r.frames, r.rgfx, r.paletted, r.limit_word, r.limit_offset};
  }
  // Set last, so that lookups succeed only once the rows are copied.
  g_filled = true;
}

void free_sprite_type_table() {
  // Assigning an empty table also releases the strings its entries held.
  g_table = {};
  g_filled = false;
}

void register_sprite_type_steps() {
  set_core_startup_hook(CoreStartupStep::SpriteTypeTable, init_sprite_type_table);
  set_core_shutdown_hook(CoreShutdownStep::SpriteTypeTable, free_sprite_type_table);
}
