/*
 * Turns the running game's state into "key = value" lines. The four functions outside the
 * namespace each append one group to the caller's string, so the order of the calls is the order
 * in the dump, and none depends on another having run. Keys of table entries carry their slot,
 * rank or index, so a line can be read on its own. add_saved_lines draws on the hero and party
 * helpers; the values come from the game's shared state.
 */
#include "player/world_dump.h"

#include <cstdint>

#include "game/game_state.h"
#include "game/pathing/hero_pathing.h"
#include "game/suspend_bits.h"
#include "game/party/trail.h"
#include "game/timers/script_timers.h"
#include "game/walkabouts/walkabouts.h"
#include "gamedata/session.h"
#include "graphics/input/input_sampling.h"
#include "script/interpreter.h"
#include "script/plotstrings.h"

namespace {

void line(std::string& t, const std::string& key, const std::string& value) { t += key + " = " + value + "\n"; }
std::string pair(std::int32_t a, std::int32_t b) { return std::to_string(a) + "," + std::to_string(b); }

// The values 3, 0 and 7 give "3 0 7"; an n of 0 gives an empty text.
std::string numbers(const std::int32_t* from, std::size_t n) {
  std::string out;
  for (std::size_t k = 0; k < n; k++) out += (k ? " " : "") + std::to_string(from[k]);
  return out;
}

// A slot's equipment (item ids, -1 nothing), each spell list holding a
// spell (its entries, attack + 1, up to the last one that holds one) and
// the level-MP counters.
void add_party_slot_lines(std::string& t, const std::string& key, const HeroState& h) {
  // key already ends in a space: with "slot 2 " the line's key is "slot 2 equip".
  line(t, key + "equip", numbers(h.equipment.data(), h.equipment.size()));
  for (std::size_t l = 0; l < h.spell_lists.size(); l++) {
    const auto& list = h.spell_lists[l];
    // Trailing zeros are dropped but inner ones stay, so an entry's place in the list can be
    // counted: 5 0 7 0 0 is written as "5 0 7", and a list of zeros gets no line.
    std::size_t n = list.size();
    while (n > 0 && list[n - 1] == 0) n--;
    if (n > 0) line(t, key + "list " + std::to_string(l), numbers(list.data(), n));
  }
  line(t, key + "level_mp", numbers(h.level_mp.data(), h.level_mp.size()));
}

// Each filled slot's level and its stats in stat order: current/maximum,
// then the bases.
void add_hero_stat_lines(std::string& t) {
  for (std::int32_t s = 0; s <= party().last(); s++) {
    const HeroState& h = party()[s];
    // A negative id marks an empty slot. Its number is skipped, not reused, so the keys show real
    // slot numbers.
    if (h.id < 0) continue;
    const std::string key = "slot " + std::to_string(s) + " ";
    std::string stats, base;
    // The size of cur drives the loop, so max and base must be at least as long. Stats of 30 out
    // of 45 and 12 out of 12 give "30/45 12/12".
    for (std::size_t k = 0; k < h.stats.cur.size(); k++) {
      stats += (k ? " " : "") + std::to_string(h.stats.cur[k]) + "/" + std::to_string(h.stats.max[k]);
      base += (k ? " " : "") + std::to_string(h.stats.base[k]);
    }
    line(t, key + "level", std::to_string(h.lev));
    line(t, key + "stats", stats);
    line(t, key + "base", base);
  }
}

// For each filled slot what the party screens change, then the locked
// heroes (their ids in slot order), when any is.
void add_party_screen_lines(std::string& t) {
  std::string locked;
  for (std::int32_t s = 0; s <= party().last(); s++) {
    const HeroState& h = party()[s];
    if (h.id < 0) continue;
    add_party_slot_lines(t, "slot " + std::to_string(s) + " ", h);
    if (h.locked) locked += (locked.empty() ? "" : " ") + std::to_string(h.id);
  }
  if (!locked.empty()) line(t, "locked", locked);
}

}  // namespace

// Positions in pixels, as the instances hold them: a tile is 20.
void add_npc_lines(std::string& t) {
  const NPCInstances& npcs = npc_instances();
  for (std::size_t i = 0; i < npcs.size() && i < std::size_t(kMapNPCInstances); i++) {
    const NPCInstance& n = npcs[i];
    // Id 0 is a free place; a negative id, an NPC disabled by its tags, is still written.
    if (n.id == 0) continue;
    const std::string key = "npc " + std::to_string(i) + " ";
    line(t, key + "id", std::to_string(n.id));
    line(t, key + "at", pair(n.x, n.y));
    line(t, key + "d", std::to_string(n.d));
    line(t, key + "fr", std::to_string(n.fr));
    line(t, key + "z", std::to_string(n.z));
    line(t, key + "walkabout", npc_walkabouts()[i] ? "1" : "0");
  }
}

void add_vehicle_and_path_lines(std::string& t) {
  for (std::int32_t r = 0; r <= hero_motion().last(); r++) {
    const std::string rank = "rank " + std::to_string(r) + " ";
    line(t, rank + "z", std::to_string(hero_trail_pos(r).z));
    line(t, rank + "speed", std::to_string(hero_motion()[r].speed));
  }
  const VehicleState& v = vehicle_state();
  line(t, "vehicle active", v.active ? "1" : "0");
  line(t, "vehicle id", std::to_string(v.id));
  line(t, "vehicle npc", std::to_string(v.npc));
  std::string phases;
  // Phases can overlap, so the ones that are on are joined in this fixed order, as in "mounting
  // ahead". With none on, the line is still written, with an empty value.
  auto phase = [&phases](bool on, const char* name) {
    if (on) phases += (phases.empty() ? "" : " ") + std::string(name);
  };
  phase(v.mounting, "mounting");
  phase(v.rising, "rising");
  phase(v.falling, "falling");
  phase(v.init_dismount, "init_dismount");
  phase(v.trigger_cleanup, "trigger_cleanup");
  phase(v.ahead, "ahead");
  line(t, "vehicle phases", phases);
  // The mouse as the last sample saw it, in game-screen pixels.
  const MouseState& mouse = get_mouse_state();
  line(t, "mouse", pair(mouse.position.x, mouse.position.y));
  line(t, "mouse_held", std::to_string(mouse.held));
  const auto& paths = hero_paths();
  for (std::size_t r = 0; r < paths.size(); r++) {
    const HeroPath& p = paths[r];
    const std::string key = "path " + std::to_string(r) + " ";
    line(t, key + "mode", std::to_string(p.mode));
    line(t, key + "marker", p.marker ? "1" : "0");
    // Without a path there is no target to tell, so the mode and the marker are the last lines for
    // this hero.
    if (p.mode == kHeroPathNone) continue;
    line(t, key + "target", p.mode == kHeroPathToNpc ? "npc " + std::to_string(p.target_npc)
                                                      : pair(p.target_x, p.target_y));
    line(t, key + "by_mouse", p.by_mouse ? "1" : "0");
  }
}

// Stopped timers that never ran are left out.
void add_timer_lines(std::string& t) {
  const std::vector<ScriptTimer>& timers = script_timers();
  // Counts the whole table, including the timers skipped below.
  line(t, "timers", std::to_string(timers.size()));
  for (std::size_t i = 0; i < timers.size(); i++) {
    const ScriptTimer& s = timers[i];
    // A timer with just one of the three set is still written.
    if (s.speed == 0 && s.count == 0 && s.trigger == 0) continue;
    const std::string key = "timer " + std::to_string(i) + " ";
    line(t, key + "count", std::to_string(s.count));
    line(t, key + "speed", std::to_string(s.speed));
    line(t, key + "ticks", std::to_string(s.ticks));
    line(t, key + "trigger", std::to_string(s.trigger));
  }
}

// Play time lives in general words 51-54 (days, hours, minutes, seconds).
void add_saved_lines(std::string& t) {
  const PlayState& play = play_state();
  line(t, "leader_at", pair(hero_trail_pos(0).x, hero_trail_pos(0).y));
  for (std::int32_t s = 0; s <= party().last(); s++)
    if (party()[s].id >= 0) line(t, "slot " + std::to_string(s) + " hero", std::to_string(party()[s].id));
  add_hero_stat_lines(t);
  line(t, "money", std::to_string(play.money));
  // Free slots are skipped; three of item 7 in slot 4 give "item 4 = 7x3".
  const BoundedArray<InventorySlot>& inv = inventory();
  for (std::int32_t i = 0; i <= inv.last(); i++)
    if (inv[i].used) line(t, "item " + std::to_string(i), std::to_string(inv[i].id) + "x" + std::to_string(inv[i].num));
  for (std::int32_t id = 0; id <= kLastPlotString; id++) {
    const PlotString& s = plotstring(id);
    if (!s.text.empty()) line(t, "string " + std::to_string(id), s.text);
  }
  // Not padded: one hour, five minutes and nine seconds give "0,1,5,9".
  line(t, "playtime", std::to_string(gen()[51]) + "," + std::to_string(gen()[52]) + "," + std::to_string(gen()[53]) +
                          "," + std::to_string(gen()[54]));
  line(t, "last_save_slot", std::to_string(play.last_save_slot));
  line(t, "suspend", std::to_string(gen()[kSuspendWord]));
  // nowscript is the index of the topmost script, -1 when none runs, hence the one added.
  line(t, "scripts_running", std::to_string(nowscript() + 1));
  add_party_screen_lines(t);
}
