/*
 * Shares loaded sprite sets through a hash table in which each entry holds one reference of its
 * own. A set that others still hold is only in the table; once the cache's reference is the last,
 * sprite_cache_release also puts it on the unused list and adds its cost to the total. Fetching it
 * again takes it off that list, and going over the budget removes entries from the list's first
 * end. When files change, sets in use get new pictures at the same address, so holders keep valid
 * pointers.
 */
#include "graphics/sprites/spritecache.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "core/hashtable.h"
#include "core/messages.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/surface.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/sprites/spritedata.h"
#include "graphics/sprites/spritefiles.h"
#include "graphics/sprites/spriteset.h"
#include "storage/reload.h"

namespace {

struct CacheState {
  HashTable table;
  DList unused{};
  std::int32_t used = 0;  // the costs of the unused entries
};
CacheState g_cache;

void ensure_table() {
  if (!g_cache.table.constructed()) {
    g_cache.table.construct(31);
    dlist_init(g_cache.unused, 0);
  }
}

// These two undo sprite_cache_key: type 2, record 37 is key 2000037, which gives back 2 and 37.
// Records must stay below 1000000 or they would run into the next type.
std::int32_t key_type(std::int32_t key) { return key / 1000000; }
std::int32_t key_record(std::int32_t key) { return key % 1000000; }

// frame_freemem frees what the frames hold and leaves the array itself, which is why
// replace_in_place can go on using the array after calling it.
void free_frames(Frame* f) {
  frame_freemem(f);
  std::free(f);
}

// Takes the entry off the unused list and its cost off the total.
void mark_used(SpriteCacheEntry* entry) {
  // An entry in use is on no list and adds nothing to the total, so taking it off twice would
  // spoil both.
  if (!entry->unused) return;
  dlist_remove(g_cache.unused, entry);
  g_cache.used -= entry->cost;
  entry->unused = false;
}

void trim_for(std::int32_t needed) {
  while (g_cache.unused.first) {
    // At least one entry goes, as the caller has already found the budget exceeded. With 8000 used
    // and 300 needed, removing a set of cost 150 leaves 7850 + 300 = 8150, and the loop stops.
    sprite_remove_cache(static_cast<SpriteCacheEntry*>(g_cache.unused.first));
    if (g_cache.used + needed <= kSpriteCacheBudget) break;
  }
}

// The keys of the range, the global sets' last: their frames are still held
// by the links of the other sets until those go.
std::vector<std::int32_t> keys_in(std::int32_t first_key, std::int32_t last_key) {
  // Keys are gathered rather than entry pointers, because callers remove entries while working
  // through the result.
  std::vector<std::int32_t> keys, globals;
  if (!g_cache.table.constructed()) return keys;
  std::int32_t state = 0;
  std::intptr_t value = 0;
  void* key = nullptr;
  while ((value = g_cache.table.iter(state, value, key)) != 0) {
    std::int32_t k = reinterpret_cast<SpriteCacheEntry*>(value)->key;
    if (k < first_key || k > last_key) continue;
    (key_record(k) == kGlobalSpriteRecord ? globals : keys).push_back(k);
  }
  keys.insert(keys.end(), globals.begin(), globals.end());
  return keys;
}

// Freeing one set can release its global set and so trim others away:
// every entry is looked up again when its turn comes.
SpriteCacheEntry* entry_of(std::int32_t key) {
  return reinterpret_cast<SpriteCacheEntry*>(g_cache.table.get(key));
}

// Puts the pictures of `fresh` into the records of `old`, which keeps its
// address, reference count and cache entry, so every holder sees them.
void replace_in_place(Frame* old, Frame* fresh, std::int32_t key) {
  std::int32_t count = old->arraylen;
  // The old array cannot grow. If 16 frames become 20, the last 4 new ones are freed below; if
  // they become 12, only 12 are replaced and arraylen drops to 12.
  if (fresh->arraylen != count) {
    report_engine_bug("sprite_update_cache: number of frames changed for sprite " + std::to_string(key));
    if (fresh->arraylen < count) count = fresh->arraylen;
  }
  bool had_mask = old->mask != nullptr;
  std::int32_t refcount = old->refcount;
  SpriteCacheEntry* entry = old->cacheentry;
  // The set record stays (playing animations point at it) and takes the
  // new load's animations and global link.
  SPRITESET* kept = old->sprset;
  // Detached so that frame_freemem does not take the set record along.
  old->sprset = nullptr;
  frame_freemem(old);
  for (std::int32_t i = count; i < fresh->arraylen; i++) {
    std::free(fresh[i].image);
    std::free(fresh[i].mask);
    if (fresh[i].surf) gfx_surfaceDestroy(&fresh[i].surf);
  }
  // The copy hands the images, masks and surfaces over to the old array, so only the emptied array
  // of fresh is freed next, not its contents.
  std::memcpy(static_cast<void*>(old), fresh, sizeof(Frame) * std::size_t(count));
  std::free(fresh);
  for (std::int32_t i = 0; i < count; i++) {
    old[i].arraylen = count;
    if (had_mask && old[i].image) FRAME_ADD_MASK(&old[i]);
  }
  // The copy has overwritten the cache's bookkeeping, so the saved values go back.
  old->refcount = refcount;
  old->cacheentry = entry;
  old->flags |= FRAME_CACHED;
  SPRITESET* loaded = old->sprset;
  if (kept) {
    kept->animations = loaded ? std::move(loaded->animations) : std::vector<Animation>{};
    // The swap leaves the former global link in the loaded record, and it goes when that record is
    // destroyed.
    if (loaded) std::swap(kept->global, loaded->global);
    kept->reloads++;
    spriteset_destroy(loaded);
    old->sprset = kept;
  }
  // The set may still point at the array just freed.
  if (old->sprset) old->sprset->frames = old;
}

void release_frame(Frame* f) { sprite_cache_release(f->cacheentry); }
void destroy_set(SPRITESET* set) { spriteset_destroy(set); }
std::string describe_set(const SPRITESET* set) { return spriteset_describe(set); }
void empty_whole_cache() { sprite_cache_free(); }

}  // namespace

std::int32_t sprite_cache_key(std::int32_t type, std::int32_t record) { return type * 1000000 + record; }

// The added 1 keeps small sets from being free of cost: 8 frames of 32 x 40 are 10240 pixels, and
// 10240 / 4096 + 1 = 3.
std::int32_t sprite_set_cost(const Frame* frames) {
  if (!frames) return 1;
  return std::int32_t(std::int64_t(frames->w) * frames->h * frames->arraylen / 4096 + 1);
}

Frame* frame_load(std::int32_t type, std::int32_t record) {
  if (Frame* f = sprite_fetch_from_cache(type, record)) return f;
  Frame* f = FRAME_LOAD_UNCACHED(type, record);
  // A failed load is not remembered, so the next request tries the files again.
  if (f) sprite_cache_add(type, record, f);
  return f;
}

Frame* sprite_fetch_from_cache(std::int32_t type, std::int32_t record) {
  if (!g_cache.table.constructed()) return nullptr;
  auto* entry = reinterpret_cast<SpriteCacheEntry*>(g_cache.table.get(sprite_cache_key(type, record)));
  if (!entry) return nullptr;
  mark_used(entry);
  return frame_reference(entry->frame);
}

void sprite_cache_add(std::int32_t type, std::int32_t record, Frame* frame) {
  if (!frame) return;
  ensure_table();
  auto* entry = new (std::nothrow) SpriteCacheEntry{};
  if (!entry) {
    debug_at_errlvl(ErrorLevel::ErrorScreen, "sprite_cache_add: out of memory");
    return;
  }
  entry->key = sprite_cache_key(type, record);
  entry->frame = frame;
  entry->cost = sprite_set_cost(frame);
  frame->cacheentry = entry;
  frame->flags |= FRAME_CACHED;
  // This reference belongs to the cache; the caller keeps its own.
  frame_reference(frame);
  g_cache.table.add(entry->key, reinterpret_cast<std::intptr_t>(entry));
}

void sprite_cache_release(SpriteCacheEntry* entry) {
  if (!entry) return;
  ensure_table();
  // Trimming comes before the insertion, so the set being released cannot be evicted by its own
  // arrival.
  if (g_cache.used + entry->cost > kSpriteCacheBudget) trim_for(entry->cost);
  if (entry->cost > kSpriteCacheBudget) {
    sprite_remove_cache(entry);
    return;
  }
  // Walk back from the front by the set's own cost: a large set starts
  // nearer the back and is evicted sooner.
  std::int32_t remainder = entry->cost;
  void* at = g_cache.unused.last;
  // With costs 5 and then 3 at the last end, a set of cost 6 goes past the 3 (6 - 3 = 3) and stops
  // at the 5 (3 - 5 = -2). It lands between them and is evicted before the 3. A set of cost 1
  // stops at once and becomes last.
  while (at) {
    remainder -= static_cast<SpriteCacheEntry*>(at)->cost;
    if (remainder <= 0) break;
    at = static_cast<SpriteCacheEntry*>(at)->link.prev;
  }
  dlist_insert_after(g_cache.unused, at, entry);
  entry->unused = true;
  g_cache.used += entry->cost;
}

void sprite_remove_cache(SpriteCacheEntry* entry) {
  if (!entry) return;
  // The entry leaves the list and the table before its frames are freed, because freeing them can
  // release a global set and so enter the cache again.
  mark_used(entry);
  g_cache.table.remove(entry->key);
  Frame* f = entry->frame;
  if (f && f->refcount == 1) {
    free_frames(f);
  } else {
    debug_at_errlvl(ErrorLevel::BugLine, "sprite cache leak/invalid sprite_remove_cache(): " +
                                             std::to_string(entry->key) + " " + frame_describe(f));
    // The cache's reference goes with the entry: the last holder to let go
    // frees the frames as uncached ones.
    if (f && f->refcount != NOREFC && f->refcount > 1) {
      f->cacheentry = nullptr;
      f->flags &= ~std::uint32_t(FRAME_CACHED);
      f->refcount--;
    }
  }
  delete entry;
}

void sprite_empty_cache(std::int32_t type, std::int32_t record) {
  if (type == -2) {
    for (std::int32_t key : keys_in(INT32_MIN, INT32_MAX)) sprite_remove_cache(entry_of(key));
    std::int32_t items = g_cache.table.constructed() ? g_cache.table.numitems : 0;
    if (g_cache.used != 0 || items != 0)
      debug_at_errlvl(ErrorLevel::DebugLine, "sprite_empty_cache: corruption: sprcacheB_used=" +
                                                 std::to_string(g_cache.used) + " items=" + std::to_string(items));
    return;
  }
  // For type 3 a negative record gives the range 3000000 to 3999999, the global set included;
  // record 5 gives just 3000005.
  std::int32_t first = sprite_cache_key(type, record < 0 ? 0 : record);
  std::int32_t last = record < 0 ? sprite_cache_key(type, 999999) : first;
  for (std::int32_t key : keys_in(first, last)) sprite_remove_cache(entry_of(key));
}

void sprite_update_cache(std::int32_t first_key, std::int32_t last_key) {
  for (std::int32_t key : keys_in(first_key, last_key)) {
    SpriteCacheEntry* entry = entry_of(key);
    // Removing an earlier set may have trimmed this one away.
    if (!entry) continue;
    Frame* f = entry->frame;
    std::int32_t type = key_type(entry->key), record = key_record(entry->key);
    // A set nobody holds is simply dropped and read anew when next asked for. A held global set
    // gets only its animations again. Any other held set is replaced in place, or keeps its old
    // pictures when the load fails.
    if (f->refcount == 1) {
      sprite_remove_cache(entry);
    } else if (record == kGlobalSpriteRecord) {
      RELOAD_GLOBAL_ANIMATIONS(f->sprset, type);
    } else if (Frame* fresh = FRAME_LOAD_UNCACHED(type, record)) {
      replace_in_place(f, fresh, entry->key);
    }
  }
}

void sprite_update_cache_type(std::int32_t type) {
  sprite_update_cache(sprite_cache_key(type, 0), sprite_cache_key(type, 999999));
  if (type == 11) sprite_update_cache(sprite_cache_key(12, 0), sprite_cache_key(12, 999999));
}

void CACHE_ALL_SPRITESETS(std::int32_t type) {
  if (type > 10) {
    debug_at_errlvl(ErrorLevel::BugScreen, "CACHE_ALL_SPRITESETS: Must be an rgfx sprite type");
    return;
  }
  const SpriteDataHooks& data = sprite_data_hooks();
  std::vector<std::int32_t> types = type == 10 ? std::vector<std::int32_t>{1, 2, 3} : std::vector<std::int32_t>{type};
  RELOAD::DocPtr doc;
  bool failed = false;
  for (std::int32_t t : types) {
    for (std::int32_t record = 0; record <= data.last_record(t) && !failed; record++) {
      Frame* f = sprite_fetch_from_cache(t, record);
      if (!f) {
        // Opened at the first set not already cached, then shared by all the types, so type 10
        // uses one document for 1, 2 and 3.
        if (!doc) doc.reset(open_sprite_type_rgfx(type, 0, 0));
        if (!doc) {
          failed = true;
          break;
        }
        f = data.load_spriteset_from_rgfx(doc.get(), t, record);
        sprite_cache_add(t, record, f);
      }
      // Letting go of the loop's reference moves the set to the unused list, where sets preloaded
      // later can push it out once the budget is full.
      frame_unload(&f);
    }
    if (failed) break;
    SPRITESET* global = data.load_global_spriteset(t, doc.get());
    spriteset_unload(&global);
  }
}

void RELOAD_GLOBAL_ANIMATIONS(SPRITESET* set, std::int32_t type) {
  RELOAD::DocPtr doc(open_sprite_type_rgfx(type, 0, 0));
  if (!doc) {
    debug_at_errlvl(ErrorLevel::ErrorLine, "RELOAD_GLOBAL_ANIMATIONS: failed");
    return;
  }
  if (set) {
    // Cleared only after the document has opened, so a failed open leaves the old animations in
    // place.
    set->animations.clear();
    sprite_data_hooks().load_animations_node(RELOAD::DocumentRoot(doc.get()), set);
    set->reloads++;
  }
}

std::int32_t sprite_cache_used_units() { return g_cache.used; }
std::int32_t sprite_cache_items() { return g_cache.table.constructed() ? g_cache.table.numitems : 0; }
const DList& sprite_cache_unused_list() { return g_cache.unused; }

void sprite_cache_init() { ensure_table(); }

void sprite_cache_free() {
  if (!g_cache.table.constructed()) return;
  // The table must still exist here, since removing entries looks them up in it.
  sprite_empty_cache(-2);
  g_cache.table.destruct();
  dlist_init(g_cache.unused, 0);
  g_cache.used = 0;
}

void install_sprite_cache_hooks() {
  // Starting from the current table keeps the hooks that are not set here.
  GraphicsHooks g = graphics_hooks();
  g.sprite_cache_release = release_frame;
  g.spriteset_destroy = destroy_set;
  g.spriteset_describe = describe_set;
  g.load_sprite_and_pal = load_sprite_and_pal;
  set_graphics_hooks(g);
  GfxLibHooks lib = gfxlib_hooks();
  lib.sprite_cache_init = sprite_cache_init;
  lib.sprite_cache_free = empty_whole_cache;
  set_gfxlib_hooks(lib);
}

void reset_sprite_cache() {
  // Sets still held outside stay with their holders, out of the cache.
  sprite_cache_free();
}
