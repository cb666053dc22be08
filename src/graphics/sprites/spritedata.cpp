/*
 * Holds the single table of functions through which sprite code reaches the game data. It starts
 * with defaults that load nothing, and setting it replaces every entry at once, so hooks set
 * earlier do not carry over.
 */
#include "graphics/sprites/spritedata.h"

#include "core/hook_tables.h"

namespace {

std::int32_t shortest_tick() { return 16; }
RELOAD::ReloadDocument* no_document(const std::string&, std::int32_t, std::int32_t) { return nullptr; }
Frame* no_set(RELOAD::ReloadDocument*, std::int32_t, std::int32_t) { return nullptr; }
SPRITESET* no_global_set(std::int32_t, RELOAD::ReloadDocument*) { return nullptr; }
void no_animations(RELOAD::ReloadNode*, SPRITESET*) {}
// With -1 the record loop in CACHE_ALL_SPRITESETS, which starts at 0, does not run.
std::int32_t no_record(std::int32_t) { return -1; }

constexpr SpriteDataHooks kDefaultHooks{
    .game_tick_ms = shortest_tick,
    .load_rgfx_document = no_document,
    .load_spriteset_from_rgfx = no_set,
    .load_global_spriteset = no_global_set,
    .load_animations_node = no_animations,
    .last_record = no_record,
};

constinit SpriteDataHooks g_hooks = kDefaultHooks;

}  // namespace

void set_sprite_data_hooks(const SpriteDataHooks& hooks) {
  SpriteDataHooks h = hooks;
  // Works on a copy and stores it complete, so callers of sprite_data_hooks() can call an entry
  // without a null test.
  hooks::fill_defaults(h, kDefaultHooks, &SpriteDataHooks::game_tick_ms, &SpriteDataHooks::load_rgfx_document,
                       &SpriteDataHooks::load_spriteset_from_rgfx, &SpriteDataHooks::load_global_spriteset,
                       &SpriteDataHooks::load_animations_node, &SpriteDataHooks::last_record);
  g_hooks = h;
}
const SpriteDataHooks& sprite_data_hooks() { return g_hooks; }
void reset_sprite_data_hooks() { g_hooks = kDefaultHooks; }
