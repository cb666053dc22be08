// Sprite sets in graphics (rgfx) documents: opening and checking a
// document, finding, counting, reading and storing its numbered sets, the
// table from old enemy sprite numbers to set numbers, and the default
// animations of a sprite type, which the sprite cache keeps under record
// 999999. Also the installation of these into the graphics library's
// sprite-data hooks and the sprite-type table's core slots.
#pragma once

#include <cstdint>
#include <string>

namespace RELOAD {
struct ReloadDocument;
struct ReloadNode;
}  // namespace RELOAD
struct Frame;
struct SPRITESET;

// A checked rgfx document, or null (reported at the error-screen level).
// A missing file is reported only with report_missing; load_flags go to
// the document loader (1: the whole file at once). The caller frees it.
RELOAD::ReloadDocument* load_rgfx_document(const std::string& path, bool report_missing, std::int32_t load_flags);
// Root "rgfx", "version" 1, an empty "spritesets".
RELOAD::ReloadDocument* create_rgfx_document();

// The "spriteset" node of a set (for the enemy types 1-3 `set` is the old
// sprite number, looked up in "backcompat_ids"); the last of equal
// numbers; null when missing.
RELOAD::ReloadNode* find_rgfx_spriteset_node(RELOAD::ReloadDocument* doc, std::int32_t type, std::int32_t set);
// Types 1-3: one more than the highest old number recorded for the type;
// other types: the number of sets.
std::int32_t rgfx_spriteset_count(RELOAD::ReloadDocument* doc, std::int32_t type);
// The set an old enemy sprite number now has, -1 when none is recorded.
std::int32_t get_backcompat_id(RELOAD::ReloadDocument* doc, std::int32_t type, std::int32_t old_number);
void set_backcompat_id(RELOAD::ReloadDocument* doc, std::int32_t type, std::int32_t old_number,
                       std::int32_t new_set);

// A new frame array of the set with its SPRITESET, default palette and
// animations, or null. The type's default animations come from the sprite
// cache with use_cache, else as the set's own private copy.
Frame* load_spriteset_from_rgfx(RELOAD::ReloadDocument* doc, std::int32_t type, std::int32_t set, bool use_cache);
// Writes the frames as the set (replacing what it held). A new set of the
// enemy types 1-3 becomes the next set of type 10 (gen word 220 raised),
// recorded under its old number. defpal -1: the frames' own. The caller
// saves the document.
void store_spriteset_in_rgfx(RELOAD::ReloadDocument* doc, Frame* frames, std::int32_t type, std::int32_t set,
                             std::int32_t defpal);

// A new placeholder set holding the document's own default animations, or
// null when it has none.
SPRITESET* load_rgfx_global_animations(RELOAD::ReloadDocument* doc);
// The type's default animations from the cache, else from doc (the type's
// own document when null; the built-in defaults when the game has none),
// then cached. One reference on its frames is the caller's.
SPRITESET* load_global_spriteset(std::int32_t type, RELOAD::ReloadDocument* doc);

// Fills the graphics library's sprite-data hooks with the routines above
// and the core's sprite-type table slots. install_gamedata_hooks calls it.
void install_spriteset_hooks();
// Forgets the documents' set indexes (part of reset_gamedata_state).
void reset_spriteset_indexes();
