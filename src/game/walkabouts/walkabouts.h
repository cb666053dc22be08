// Walkabouts: the slices that show heroes and NPCs walking on the map. A
// walkabout is a container with a sprite child (and, while riding high, a
// shadow), filed under the hero layer, the NPC layer or the reserve.
#pragma once

#include <array>
#include <cstdint>

#include "core/xypair.h"
#include "gamedata/npcs.h"

struct Slice;

// The walkabouts of NPC instances 0..299, beside npc_instances() (whose
// records are the game data's and hold no slice).
std::array<Slice*, kMapNPCInstances>& npc_walkabouts();

// A protected 20x20 container under parent with its sprite child.
Slice* create_walkabout_container(Slice* parent);
// The slot's walkabout under HERO_LAYER(slot), showing its picture; the
// slot keeps it as HeroState::sl.
Slice* create_hero_walkabout(std::int32_t slot);
// Instance index's walkabout under NPC_LAYER, showing its definition's
// picture; stored in npc_walkabouts().
Slice* create_npc_walkabout(std::int32_t index);
// Where a slot's walkabout belongs: the hero layer for the active slots,
// the reserve for the others.
Slice* HERO_LAYER(std::int32_t slot);
Slice* NPC_LAYER();

// Picture -1 keeps the set; palette -1 the set's default, -2 kept.
void set_walkabout_sprite(Slice* container, std::int32_t picture, std::int32_t palette);
// Frame direction x 2 + step.
void set_walkabout_frame(Slice* container, std::int32_t direction, std::int32_t step);
void set_walkabout_vis(Slice* container, bool visible);
// The container on screen for map pixel (x, y) at height z.
void UPDATE_WALKABOUT_POS(Slice* container, std::int32_t x, std::int32_t y, std::int32_t z);

// Once a frame: the party's walkabouts, then the NPCs'.
void update_walkabout_slices();
void update_walkabout_npc_slices();
// The party's walkabouts placed, without moving the party.
void place_party_walkabouts();

void create_walkabout_shadow(Slice* container);
void delete_walkabout_shadow(Slice* container);

// Every party slot's picture and palette again.
void refresh_party_walkabouts();
// Every enabled instance's picture and palette again, made visible.
void reset_npc_graphics();
void set_npc_definition_picture(std::int32_t definition, std::int32_t picture, std::int32_t pool);
void set_npc_definition_palette(std::int32_t definition, std::int32_t palette, std::int32_t pool);

// The walkabout layers arranged by the map's layering (map word 16).
void rebuild_walkabout_layers();
// Every walkabout out of its parent, not deleted.
void detach_walkabouts();
// Every hero and NPC walkabout deleted.
void delete_walkabout_slices();

// Map position p on screen: the copy nearest the view on a wrapping map.
// With margin -1 the answer is true; else whether out lies within margin
// of the draw page.
bool map_to_screen(XYPair p, XYPair size, std::int32_t wrap, std::int32_t margin, XYPair& out);

// Fills GameScreenHooks::update_walkabout_slices, GameLoopHooks::
// place_party_walkabouts and NPCHooks::free_npc_instance.
void install_walkabouts_hooks();
// No NPC walkabouts.
void reset_walkabouts_state();
