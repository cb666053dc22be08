// The sprite cache: sprite sets shared by sprite type and record, with the
// recently released ones kept alive within a fixed budget and reloaded in
// place when the game's graphics change.
#pragma once

#include <cstdint>

#include "graphics/dlist.h"

struct Frame;
struct SPRITESET;

// Record 999999 of a type is its global sprite set.
constexpr std::int32_t kGlobalSpriteRecord = 999999;
// Units of about 4096 pixels kept on the unused list.
constexpr std::int32_t kSpriteCacheBudget = 8192;

struct SpriteCacheEntry {
  DListLink link;  // first: the unused list's link offset is 0
  std::int32_t key;  // type * 1000000 + record
  Frame* frame;
  std::int32_t cost;  // w * h * frames / 4096 + 1
  bool unused;
};

std::int32_t sprite_cache_key(std::int32_t type, std::int32_t record);
std::int32_t sprite_set_cost(const Frame* frames);

// The cached set, else FRAME_LOAD_UNCACHED's (then cached); the caller owns
// one reference.
Frame* frame_load(std::int32_t type, std::int32_t record);
// The cached set with one reference for the caller, or null.
Frame* sprite_fetch_from_cache(std::int32_t type, std::int32_t record);
void sprite_cache_add(std::int32_t type, std::int32_t record, Frame* frame);
// For a cached array whose only remaining reference is the cache's.
void sprite_cache_release(SpriteCacheEntry* entry);
void sprite_remove_cache(SpriteCacheEntry* entry);
// Type -2: everything; a negative record: every record of the type.
void sprite_empty_cache(std::int32_t type = -2, std::int32_t record = -1);
// Reloads the cached sets of the key range (inclusive) from the files.
void sprite_update_cache(std::int32_t first_key, std::int32_t last_key);
void sprite_update_cache_type(std::int32_t type);
// Preloads every set of an rgfx sprite type onto the unused list.
void CACHE_ALL_SPRITESETS(std::int32_t type);
void RELOAD_GLOBAL_ANIMATIONS(SPRITESET* set, std::int32_t type);

// Counts for tests and reports.
std::int32_t sprite_cache_used_units();
std::int32_t sprite_cache_items();
// The unused list, front (last released) to back (evicted first).
const DList& sprite_cache_unused_list();

// Makes the table and the unused list; frees all of it.
void sprite_cache_init();
void sprite_cache_free();
// Fills the graphics and library hooks with the cache's and the sprite
// sets' routines.
void install_sprite_cache_hooks();
void reset_sprite_cache();
