// Sprite slices: a sprite set of one of the game's sprite types with a
// 16-colour palette, an image file of the engine's asset folder, or a frame
// array handed over in memory. The image is loaded on demand for the
// slice's current identity and sizes the slice; a failed load stays failed
// until the identity changes. Also the dissolve state that the drawing
// advances. The record, ChangeSpriteSlice and LoadSpriteSliceImage's
// declaration are with the slice types; the drawing of the image
// (draw_sprite_slice_image) is declared with the drawing.
#pragma once

#include <cstdint>
#include <string>

#include "slices/slice.h"
#include "slices/slice_types.h"

struct Frame;
struct Palette16;

// Loads the image of a type -1 slice from its asset path; a missing or
// unreadable file gives a cross of the slice's size instead (made when
// drawn, and only as far as the page shows a large one), announced only
// with warn_if_missing.
void LOADASSETSPRITE(Slice* sl, bool warn_if_missing);
// Makes sl a type -1 slice showing that asset, and loads it.
void SETSPRITETOASSET(Slice* sl, const std::string& path, bool warn_if_missing);
// Makes sl a type -1 slice showing frames the caller holds (either may be
// null), taking over the caller's references. palnum -2 draws without a
// 16-colour palette; without pal, another number loads that palette.
void SetSpriteToFrame(Slice* sl, Frame* frames, Palette16* pal, std::int32_t palnum);
// The number of frames of the image, loading it first; 0 without one.
std::int32_t SpriteSliceNumFrames(Slice* sl);

// type 0-17; time -1 takes a length from the slice's size; any nonzero
// backwards or autoadvance counts as true.
void DissolveSpriteSlice(Slice* sl, std::int32_t type, std::int32_t time, std::int32_t start_tick,
                         std::int32_t backwards, std::int32_t autoadvance);
void CancelSpriteSliceDissolve(Slice* sl);
bool SpriteSliceIsDissolving(Slice* sl, bool only_auto);

// The sprite-type table as sprite slices read it: only types -1 to 12 have
// an entry; any other type is not paletted and has no highest set (-1).
bool sprite_type_paletted(std::int32_t type);
std::int32_t sprite_type_highest_set(std::int32_t type);

// What sprite slices ask of the game data built beside them. A null entry
// means the default given with it.
struct SpriteSliceHooks {
  // The sprite type's `paletted` flag, for types -1 to 12 only. Default:
  // the sprite-type table's (true while it is not filled).
  bool (*sprite_type_paletted)(std::int32_t type) = nullptr;
  // The highest set number of sprite type 0 to 12. Default: the table's
  // general-data word plus offset (no bound while it is not filled).
  std::int32_t (*sprite_type_highest_set)(std::int32_t type) = nullptr;
  // The file of an asset path, "" when there is none. Default: the path
  // inside the asset folder, refused (through check_asset_path) when it
  // would lead out of it; never the path as given. The refusal pops up
  // only with warn (never while a document loads); else it is logged.
  std::string (*find_asset_file)(const std::string& asset, bool warn) = nullptr;
};
void set_sprite_slice_hooks(const SpriteSliceHooks& hooks);
const SpriteSliceHooks& sprite_slice_hooks();
void reset_sprite_slice_hooks();
