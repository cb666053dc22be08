// Click-to-move and hero pathing: a party rank may be given a tile or an
// NPC to walk to; at every tile it searches a path again and takes its
// first step.
#pragma once

#include <array>
#include <cstdint>

#include "core/xypair.h"
#include "game/game_state.h"

struct Slice;

constexpr std::int32_t kHeroPathNone = 0;
constexpr std::int32_t kHeroPathToNpc = 1;
constexpr std::int32_t kHeroPathToTile = 2;

// A record as constructed is a cancelled path: no target (-1), counters
// and flags 0.
struct HeroPath {
  std::int32_t mode = kHeroPathNone;
  std::int32_t target_x = -1, target_y = -1;
  std::int32_t target_npc = -1;  // instance index
  std::int32_t map = -1;  // the map it was set on
  std::int32_t stop_after = 0;
  bool stop_when_reached = false;
  bool by_mouse = false;
  bool menu_pending = false;  // rank 0: the menu key came during a mouse path
  Slice* marker = nullptr;
};

std::array<HeroPath, kActivePartySlots>& hero_paths();

void start_click_to_move();
void update_hero_pathing(std::int32_t rank);
void show_destination_marker(std::int32_t tx, std::int32_t ty, std::int32_t rank);
void cancel_pathing_on_menu();
bool clicked_on_leader();
std::int32_t hero_rank_at_pixel(XYPair p);
bool hero_is_pathfinding(std::int32_t rank);
// The record back to a cancelled path, the marker deleted; menu pending is
// the loop's and stays.
void cancel_hero_pathing(std::int32_t rank);
void cancel_mouse_hero_pathing(std::int32_t rank, bool mouse_only);

// Each rank whose path was set on another map than the current one is
// cancelled, with an error line.
void cancel_offmap_pathing();

// Fills the world's path seams and the loop's click and pathing slots.
void install_hero_pathing_hooks();
// Every rank's path forgotten (the markers belong to the game's tree, which
// the floor's reset has deleted) and the hooks taken back.
void reset_hero_pathing_state();
