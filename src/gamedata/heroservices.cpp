/*
 * Answers small questions about heroes, and about the palettes and bonuses that go with their
 * data, by loading the records afresh on each call. The formation loader starts from built-in
 * positions and lets heroform.reld override them slot by slot. The palette guesser walks the
 * records that belong to one sprite type and notes each picture's palette. The sole state kept
 * between calls is the equipment hook, through which add_equipment_bonuses learns what a party
 * hero wears.
 */
#include "gamedata/heroservices.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/filesys.h"
#include "core/hook_tables.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "gamedata/attacks.h"
#include "gamedata/enemies.h"
#include "gamedata/heroes.h"
#include "gamedata/items.h"
#include "gamedata/maplumps.h"
#include "gamedata/npcs.h"
#include "gamedata/session.h"
#include "storage/reload.h"
#include "storage/reload_ext.h"

using namespace RELOAD;

namespace {

void no_equipment(std::int32_t, std::array<std::int32_t, kEquipmentSlots>& items) { items.fill(-1); }
constexpr PartyEquipmentHooks kDefaultEquipmentHooks{.hero_equipment = no_equipment};
// Starts out and is reset to the defaults, not to null, because add_equipment_bonuses calls the
// hook without checking it.
PartyEquipmentHooks g_equipment_hooks = kDefaultEquipmentHooks;

constexpr std::int32_t kItemWeaponPicture = 52, kItemWeaponPalette = 53, kItemStatBonuses = 54;
constexpr std::int32_t kItemEquipSlots = 239;  // bit k: fits equipment slot k, 0 the weapon

void unexpected(int line, const char* label, ReloadNode* child) {
  debug_at_errlvl(ErrorLevel::ErrorLine, "loading:" + std::to_string(line) + ", in load_hero_formation: unexpected node " +
                                             label + ":" + EXT::NodePath(child));
}

// A slot changes just through a stance child of value 0. A missing x or y keeps the value already
// in the slot, and a slot without such a child keeps its built-in marker too. With several, the
// last one wins.
void read_slot(HeroFormationSlot& slot, ReloadNode* node, std::int32_t n, std::int64_t s) {
  for (ReloadNode* ch = FirstChildNode(node); ch; ch = NextSiblingNode(ch)) {
    if (NodeName(ch) != "stance") {
      unexpected(__LINE__, "slot", ch);
      continue;
    }
    if (NodeInteger(ch) != 0) {
      debug_at_errlvl(ErrorLevel::ErrorLine, "form " + std::to_string(n) + " slot " + std::to_string(s) +
                                                 " nonzero stance is not allowed (" + NodeValueString(ch) + ")");
      continue;
    }
    slot.marker = -1;
    slot.x = std::int32_t(ChildInteger(ch, "x", slot.x));
    slot.y = std::int32_t(ChildInteger(ch, "y", slot.y));
  }
}

}  // namespace

void load_hero_formation(HeroFormation& formation, std::int32_t n) {
  // The defaults step diagonally, from (16, 40) for slot 0 to (40, 100) for slot 3. They are set
  // first so that the returns below and partly filled forms still give usable positions.
  for (std::int32_t i = 0; i < 4; ++i) formation[std::size_t(i)] = HeroFormationSlot{i, 16 + 8 * i, 40 + 20 * i};
  std::string path = workingdir_file("heroform.reld");
  if (!is_file(path)) return;
  ReloadDocument* doc = LOADDOCUMENT(path, LOAD_WHOLE_TREE | LOAD_MISSING_OK);
  if (!doc) {
    debug_at_errlvl(ErrorLevel::LogOnly, "heroform.reld could not be openend, return defaults");
    return;
  }
  // A document without a root gets an empty one in memory, so the loop below finds no forms and
  // the defaults stand.
  if (!DocumentRoot(doc)) SETROOTNODE(doc, CREATENODE(doc, "heroforms"));
  for (ReloadNode* form = FirstChildNode(DocumentRoot(doc)); form; form = NextSiblingNode(form)) {
    if (NodeName(form) != "form") {
      unexpected(__LINE__, "heroforms", form);
      continue;
    }
    // The scan goes on after a match, so a second form with the same number is applied on top of
    // the first.
    if (NodeInteger(form) != n) continue;
    for (ReloadNode* slot = FirstChildNode(form); slot; slot = NextSiblingNode(slot)) {
      if (NodeName(slot) != "slot") {
        unexpected(__LINE__, "form", slot);
        continue;
      }
      std::int64_t s = NodeInteger(slot);
      // Must come before the slot number is used as an index into the four-slot formation.
      if (s < 0 || s > 3) {
        debug_at_errlvl(ErrorLevel::ErrorLine,
                        "form " + std::to_string(n) + " slot " + std::to_string(s) + " is invalid");
        continue;
      }
      read_slot(formation[std::size_t(s)], slot, n, s);
    }
  }
  FreeDocument(doc);
}

// The curve l * (l / 50 + 0.8) reaches 275.22 at level 99, so dividing by 275.222 gives nearly the
// full step from low to high there. With low 20 and high 200, level 0 gives 20, level 10 gives 20
// + 6.54 + 0.1, rounded to 27, and level 99 gives 200. The difference is taken in double so that
// extreme values can't overflow.
std::int32_t stat_at_level(std::int32_t level, std::int32_t low, std::int32_t high) {
  if (level < 0) return 0;
  double l = level;
  // Far beyond the top level the curve leaves the range of a stat: it stays
  // at the range's end.
  double value = std::nearbyint(l * (l / 50 + 0.8) * (double(high) - low) / 275.222 + low + 0.1);
  // Limited while still a double, since converting a value outside the 32-bit range is undefined.
  return std::int32_t(limit_to_range(value, double(INT32_MIN), double(INT32_MAX)));
}

std::string get_hero_name(std::int32_t hero_id, bool numbered) {
  if (hero_id >= 0) {
    HeroDefinition hero;
    load_hero_definition(hero, hero_id);
    if (!hero.name.empty()) return hero.name;
  }
  return numbered ? "Hero " + std::to_string(hero_id) : "";
}

// Any k other than 0 gives the second hand point.
XYPair hero_definition_pair(std::int32_t hero_id, std::int32_t k) {
  HeroDefinition hero;
  load_hero_definition(hero, hero_id);
  return k == 0 ? hero.hand_a : hero.hand_b;
}

void guessdefaultpals(std::int32_t sprite_type, BoundedArray<std::int32_t>& table) {
  std::fill(table.items().begin(), table.items().end(), 0);
  // Pictures outside the table are dropped here, so the loops below can pass on whatever the
  // records hold.
  auto pair = [&table](std::int32_t picture, std::int32_t palette) {
    if (picture >= 0 && picture <= table.last() && table.holds(picture)) table[picture] = palette;
  };
  if (sprite_type == 0 || sprite_type == 4) {
    for (std::int32_t id = 0; id <= gen()[35]; ++id) {
      HeroDefinition hero;
      load_hero_definition(hero, id);
      if (sprite_type == 0)
        pair(hero.battle_pic, hero.battle_pal);
      else
        pair(hero.walkabout_pic, hero.walkabout_pal);
    }
  }
  // Runs after the heroes, so an NPC's palette replaces a hero's for the same walkabout picture.
  if (sprite_type == 4) {
    for (std::int32_t map = 0; map <= gen()[0]; ++map) {
      NPCDefinitionPool pool;
      LOADNPCD(maplumpname(map, "n"), pool);
      for (const NPCDefinition& d : pool) pair(GetNPCD(d, npcdPicture), GetNPCD(d, npcdPalette));
    }
  }
  if (sprite_type >= 1 && sprite_type <= 3) {
    for (std::int32_t id = 0; id <= gen()[36]; ++id) {
      EnemyDefinition enemy;
      load_enemy(enemy, id, false);
      if (enemy.size() + 1 == sprite_type) pair(enemy.picture(), enemy.palette());
    }
  }
  if (sprite_type == 5) {
    std::vector<int> item(std::size_t(item_array_size()), 0);
    for (std::int32_t id = 0; id <= gen()[82]; ++id) {
      loaditemdata(item, id);
      // Bit 0 marks the weapon slot. loaditemdata has already turned the older slot number into
      // these bits.
      if (item[kItemEquipSlots] & 1) pair(item[kItemWeaponPicture], item[kItemWeaponPalette]);
    }
  }
  if (sprite_type == 6) {
    std::vector<int> attack(std::size_t(attack_array_size()), 0);
    for (std::int32_t id = 0; id <= gen()[34]; ++id) {
      load_attack_record(attack, id);
      pair(attack[0], attack[1]);
    }
  }
}

void add_equipment_bonuses(std::int32_t hero_slot, std::array<std::int32_t, 12>& stats) {
  stats.fill(0);
  std::array<std::int32_t, kEquipmentSlots> equipped;
  // Filled before the call so that an entry the hook leaves alone counts as empty.
  equipped.fill(-1);
  g_equipment_hooks.hero_equipment(hero_slot, equipped);
  std::vector<int> item(std::size_t(item_array_size()), 0);
  for (std::int32_t id : equipped) {
    if (id < 0) continue;
    loaditemdata(item, id);
    // Two equipped items with 3 and 5 in word 54 give 8 in stats[0]; the same item in two slots
    // counts twice.
    for (std::size_t s = 0; s < stats.size(); ++s) stats[s] += item[kItemStatBonuses + s];
  }
}

void set_party_equipment_hooks(const PartyEquipmentHooks& hooks) {
  PartyEquipmentHooks h = hooks;
  hooks::fill_defaults(h, kDefaultEquipmentHooks, &PartyEquipmentHooks::hero_equipment);
  g_equipment_hooks = h;
}

void reset_heroservices_state() { g_equipment_hooks = kDefaultEquipmentHooks; }
