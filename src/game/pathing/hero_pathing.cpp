// Interim: filled in by the hero pathing work.
#include "game/pathing/hero_pathing.h"

namespace {
std::array<HeroPath, kActivePartySlots> g_paths;
}  // namespace

std::array<HeroPath, kActivePartySlots>& hero_paths() { return g_paths; }
void start_click_to_move() {}
void update_hero_pathing(std::int32_t) {}
void show_destination_marker(std::int32_t, std::int32_t, std::int32_t) {}
void cancel_pathing_on_menu() {}
bool clicked_on_leader() { return false; }
std::int32_t hero_rank_at_pixel(XYPair) { return -1; }
bool hero_is_pathfinding(std::int32_t) { return false; }
void cancel_hero_pathing(std::int32_t) {}
void cancel_mouse_hero_pathing(std::int32_t, bool) {}
void install_hero_pathing_hooks() {}
void reset_hero_pathing_state() {}
