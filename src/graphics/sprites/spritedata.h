// What the sprite cache, the sprite sets and the sprite files read from the
// game data and the game loop, built above the graphics library. A null
// entry means the default given with it.
#pragma once

#include <cstdint>
#include <string>

namespace RELOAD {
struct ReloadDocument;
struct ReloadNode;
}  // namespace RELOAD
struct Frame;
struct SPRITESET;

struct SpriteDataHooks {
  // The game's tick length as the whole number of milliseconds it sets
  // (16 to 200), before any 16.666/33.333 adjustment. Default: 16, the
  // shortest tick a game can set.
  std::int32_t (*game_tick_ms)() = nullptr;
  // Opens and checks a graphics document; null when missing or invalid.
  // The caller frees it. Default: no document.
  RELOAD::ReloadDocument* (*load_rgfx_document)(const std::string& path, std::int32_t option1,
                                                std::int32_t option2) = nullptr;
  // Sprite set `record` of a type from an open document (frames, default
  // palette, animations); null when missing. Default: null.
  Frame* (*load_spriteset_from_rgfx)(RELOAD::ReloadDocument* doc, std::int32_t type, std::int32_t record) = nullptr;
  // The global sprite set of a type (the cached record 999999), read from
  // doc (opened by the game data when null); its frames carry one new
  // reference for the caller, taken through the cache (frame_load), so that
  // a set waiting on the unused list leaves it. Default: null.
  SPRITESET* (*load_global_spriteset)(std::int32_t type, RELOAD::ReloadDocument* doc) = nullptr;
  // Reads an "animations" node into the set's animation list.
  // Default: nothing.
  void (*load_animations_node)(RELOAD::ReloadNode* node, SPRITESET* set) = nullptr;
  // The last record number of a sprite type. Default: -1, none.
  std::int32_t (*last_record)(std::int32_t type) = nullptr;
};
void set_sprite_data_hooks(const SpriteDataHooks& hooks);
const SpriteDataHooks& sprite_data_hooks();
void reset_sprite_data_hooks();
