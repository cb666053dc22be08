// Sprite-set animations as RELOAD nodes: the "animations" node of a sprite
// set or of a whole graphics document, read into and written from a
// SPRITESET, and the built-in default animations of each sprite type.
#pragma once

#include <cstdint>

namespace RELOAD {
struct ReloadNode;
}  // namespace RELOAD
struct SPRITESET;

// Replaces the set's animations by those of parent's "animations" child;
// the set is left alone when parent has none. A bad "anim" is reported and
// skipped; an unknown operation ends its animation, keeping the operations
// before it.
void load_animations_node(RELOAD::ReloadNode* parent, SPRITESET* set);
// Appends "animations" with one "anim" per animation of the set, in order;
// nothing when the set has none.
void save_animations_node(RELOAD::ReloadNode* parent, const SPRITESET* set);
// A new set over one 1x1 frame, holding no animations; the caller owns
// the frame's one reference (set->frames).
SPRITESET* new_placeholder_spriteset();
// A new placeholder set with the built-in defaults of the type: the hero
// type's "idle", "walk left" and "attack left"; none for the others.
SPRITESET* default_global_animations(std::int32_t type);
