// Walkabouts: the small slice trees that draw each hero of the party and
// each enabled NPC on the map (a 20x20 container holding the sprite and,
// under a raised vehicle, a shadow), the layers they are filed under by
// the map's layering word, and their per-frame update from the trail and
// the NPC table.
#pragma once

#include <array>
#include <cstdint>

#include "core/xypair.h"
#include "gamedata/npcs.h"

struct Slice;

// The walkabout of each NPC instance, beside the game data's instance
// table (whose records know nothing of slices): entry i belongs to
// npc_instances()[i]. Null while the instance has none.
std::array<Slice*, kMapNPCInstances>& npc_walkabouts();

// A container (20x20, protected) under parent with its sprite component
// (lookup "walkabout sprite", anchored and aligned centre-bottom,
// protected, walkabout sprite type).
Slice* create_walkabout_container(Slice* parent);
// The walkabout of a party slot under HERO_LAYER(slot), with its context,
// showing the slot's walkabout picture and palette; stored as the slot's
// sl. Null when the layer is missing (reported).
Slice* create_hero_walkabout(std::int32_t slot);
// The walkabout of an NPC instance under NPC_LAYER(), with its context,
// showing its definition's picture and palette, stored in
// npc_walkabouts() (in place of one it had). Null when the layer is
// missing (reported).
Slice* create_npc_walkabout(std::int32_t index);

// Where a walkabout belongs: slots 0-3 under the walkabout layer (map word
// 16 = 2) or the hero layer, slots 4-40 under the reserve. Null (reported
// at level 8) when that slice is missing.
Slice* HERO_LAYER(std::int32_t slot);
Slice* NPC_LAYER();

// picture -1 keeps the sprite set; palette -1 is the set's default, -2
// keeps the palette.
void set_walkabout_sprite(Slice* cont, std::int32_t picture, std::int32_t palette = -2);
// Frame direction x 2 + step.
void set_walkabout_frame(Slice* cont, std::int32_t direction, std::int32_t step);
void set_walkabout_vis(Slice* cont, bool visible);
// The container at the map position (x, y) on screen, relative to the map
// root; the sprite lifted by z above map word 11.
void UPDATE_WALKABOUT_POS(Slice* cont, std::int32_t x, std::int32_t y, std::int32_t z);

// Once a frame: the party's walkabouts, then the NPCs'.
void update_walkabout_slices();
// The party's half, also run as play starts (the party placed, not
// moved): each rank's position, frame and visibility, then every slot's
// walkabout filed under its layer (the reserve parks it).
void place_party_walkabouts();
// Each enabled instance's position, sort value and frame; a walkabout
// left on an instance that is not enabled is deleted (and logged).
void update_walkabout_npc_slices();

// The ellipse under a raised vehicle, before the sprite component; hidden
// until the vehicle rises.
void create_walkabout_shadow(Slice* cont);
void delete_walkabout_shadow(Slice* cont);

// Every occupied slot's walkabout shows the slot's picture and palette.
void refresh_party_walkabouts();
// Every enabled instance shows its definition's picture and palette again
// and is made visible (after the definitions were reloaded).
void reset_npc_graphics();
// Every enabled instance of that definition in that pool.
void set_npc_definition_picture(std::int32_t definition, std::int32_t picture, std::int32_t pool);
void set_npc_definition_palette(std::int32_t definition, std::int32_t palette, std::int32_t pool);

// The walkabout layer's children for map word 16: 2 heroes and NPCs in one
// layer sorted by y; 1 NPCs over heroes; else heroes over NPCs. The
// walkabouts are detached first and filed again after.
void rebuild_walkabout_layers();
// Every hero's and NPC's walkabout out of its parent, not deleted.
void detach_walkabouts();
// Every party slot's and NPC instance's walkabout deleted, the ranks'
// pointers cleared (the game's end).
void delete_walkabout_slices();

// The screen position of map position p (pixels) on a map of size pixels,
// wrapping (the copy nearest the view) when wrap is 1 (map word 5), seen
// from the camera over the draw page. True when out lies within margin pixels of the
// page (always with margin -1).
bool map_to_screen(XYPair p, XYPair size, std::int32_t wrap, std::int32_t margin, XYPair& out);

// Fills the screen's walkabout slot and the loop's place_party_walkabouts.
void install_walkabouts_hooks();
// The NPC walkabout table emptied (its slices belong to the game's tree)
// and the hooks this module filled taken back.
void reset_walkabouts_state();
