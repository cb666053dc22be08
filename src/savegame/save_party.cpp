// The save document's party section: the 41 hero slots and their spell
// lists, and the recomputation of base stats from max stats.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/numeric.h"
#include "game/game_state.h"
#include "game/party/party.h"
#include "gamedata/heroes.h"
#include "gamedata/heroservices.h"
#include "gamedata/session.h"
#include "savegame/save_document.h"
#include "savegame/save_sections.h"
#include "storage/reload.h"
#include "storage/reload_ext.h"

using namespace RELOAD;

namespace {

// Indexes into gen(). These words hold the highest hero id, the highest item id and the element
// count, so the limits checked below follow the loaded game. The highest id is itself valid, which
// is why the checks use > and not >=.
constexpr std::int32_t kLastHeroWord = 35;
constexpr std::int32_t kLastItemWord = 82;
constexpr std::int32_t kElementCountWord = 89;
// Bounds both the writer's and the reader's walk over hero.level_mp, so the two agree on which
// levels exist.
constexpr std::int32_t kLevelMpLevels = 8;

// A node's number; fallback for a NaN or an infinity.
double node_float(ReloadNode* node, double fallback) {
  // std::clamp puts no bound on a NaN, so read_elements depends on this check before it clamps and
  // narrows the number.
  const double v = NodeFloat(node);
  return std::isfinite(v) ? v : fallback;
}

// A negative word counts as no elements and one above kMaxElements as kMaxElements, so the loops
// that index hero.elements by this count stay within that limit whatever the word holds.
std::int32_t element_count() { return std::clamp<std::int32_t>(gen()[kElementCountWord], 0, kMaxElements); }

// Both numbers are written unconditionally, unlike the portrait's, which are compared with the
// hero's definition first.
void write_pic_pal(ReloadNode* slot_node, const char* name, const PicturePalette& pp) {
  ReloadNode* n = SetChildNull(slot_node, name);
  SetChildInteger(n, "pic", pp.pic);
  SetChildInteger(n, "pal", pp.pal);
}

// An empty slot gets a node too, but without an id, and read_slot calls addhero only where it
// finds a valid id. The definition is scratch space: it is loaded again for the slot's hero before
// anything is compared with it.
void write_slot(ReloadNode* party_node, std::int32_t slot, HeroDefinition& definition) {
  const HeroState& hero = party()[slot];
  ReloadNode* n = AppendChildInteger(party_node, "slot", slot);
  if (!n) return;
  const bool has_hero = hero.id >= 0;
  if (has_hero) SetChildInteger(n, "id", hero.id);
  SetChildString(n, "name", hero.name);
  // The node's presence is the flag. read_slot_child sets locked on meeting it, and read_slot
  // clears locked when the walk saw none.
  if (hero.locked) SetChildNull(n, "locked");
  // Every stat, a 0/0/0 one too: the reader zeroes the stats a document
  // leaves out, so that a stat really at 0 stays there.
  ReloadNode* stats = SetChildNull(n, "stats");
  // The stat's number is the node's own value, so the reader places the three figures by number
  // and not by order. Writing base as well spares the reader the recomputation from max and
  // equipment.
  for (std::int32_t i = 0; i < kStatCount; ++i) {
    const std::size_t s = std::size_t(i);
    ReloadNode* stat = AppendChildInteger(stats, "stat", i);
    SetChildInteger(stat, "cur", hero.stats.cur[s]);
    SetChildInteger(stat, "max", hero.stats.max[s]);
    SetChildInteger(stat, "base", hero.stats.base[s]);
  }
  SetChildInteger(n, "lev", hero.lev);
  SetChildInteger(n, "lev_gain", hero.lev_gain);
  SetChildInteger(n, "exp", hero.exp);
  SetChildInteger(n, "exp_next", hero.exp_next);
  SetChildFloat(n, "exp_mult", hero.exp_mult);
  SetChildInteger(n, "def_wep", hero.def_wep);
  // Without a hand node the reader leaves both the points and the flag alone, so positions that no
  // script has set are not turned into script-set ones by a save and a load.
  if (hero.hand_set_by_script) {
    ReloadNode* hand = SetChildNull(n, "hand");
    for (std::int32_t k = 0; k < 2; ++k) {
      ReloadNode* frame = AppendChildInteger(hand, "frame", k);
      SetChildInteger(frame, "x", hero.hand[std::size_t(k)].x);
      SetChildInteger(frame, "y", hero.hand[std::size_t(k)].y);
    }
  }
  write_pic_pal(n, "in_battle", hero.in_battle);
  write_pic_pal(n, "walkabout", hero.walkabout);
  if (has_hero) {
    load_hero_definition(definition, hero.id);
    ReloadNode* portrait = SetChildNull(n, "portrait");
    // Only a difference from the hero's definition is stored. With a definition of pic 3 and pal 7
    // and a hero showing pic 3 and pal 9, the portrait node holds pal alone, and read_pic_pal
    // leaves pic as it finds it.
    if (hero.portrait.pic != definition.portrait_pic) SetChildInteger(portrait, "pic", hero.portrait.pic);
    if (hero.portrait.pal != definition.portrait_pal) SetChildInteger(portrait, "pal", hero.portrait.pal);
  }
  ReloadNode* lists = SetChildNull(n, "spell_lists");
  // The list number is written twice: here on the list node, and again on the spells node inside
  // it, where gamestate_spelllist_from_reload compares the two.
  for (std::int32_t l = 0; l < kHeroSpellLists; ++l)
    gamestate_spelllist_to_reload(slot, l, AppendChildInteger(lists, "list", l));
  // All eight counters, a spent (0) one too: addhero refills the counters
  // a document leaves out.
  ReloadNode* level_mp = SetChildNull(n, "level_mp");
  for (std::int32_t l = 0; l < kLevelMpLevels; ++l)
    EXT::SETKEYVALUENODE(level_mp, "lev", l, hero.level_mp[std::size_t(l)], "val");
  ReloadNode* equipment = SetChildNull(n, "equipment");
  for (std::int32_t e = 0; e < kEquipmentSlots; ++e) {
    const std::int32_t item = hero.equipment[std::size_t(e)];
    // Empty slots are left out, because read_equipment sets all slots to -1 before it reads any.
    // Slot 0 is the exception: without an entry it gets the default weapon in read_slot.
    if (item >= 0) EXT::SETKEYVALUENODE(equipment, "equip", e, item, "item");
  }
  if (has_hero) {
    ReloadNode* elements = SetChildNull(n, "elements");
    // The count is the game's own, not kMaxElements, so entries beyond the elements in use are not
    // stored.
    for (std::int32_t e = 0; e < element_count(); ++e)
      SetChildFloat(AppendChildInteger(elements, "element", e), "damage", hero.elements[std::size_t(e)]);
  }
}

// What one slot's walk saw, for the steps after it.
struct SlotSeen {
  // The flags record that a node was met, with two exceptions: weapon needs an accepted entry for
  // equipment slot 0, and missing_base is set by a stat that came without its base. One object
  // serves one slot node, so nothing carries over to the next slot.
  bool locked = false, stats = false, in_battle = false, walkabout = false, spell_lists = false;
  bool level_mp = false, equipment = false, weapon = false, missing_base = false;
};

// A number the node does not name keeps its present value; the portrait relies on this, since its
// writer leaves out what matches the definition.
void read_pic_pal(ReloadNode* node, PicturePalette& pp, std::int32_t line) {
  for (ReloadNode* ch = FirstChildNode(node); ch; ch = NextSiblingNode(ch)) {
    switch (save_name_code(ch)) {
      case SaveName::pic: pp.pic = saved_int(ch); break;
      case SaveName::pal: pp.pal = saved_int(ch); break;
      default: save_unexpected_node(line, "gamestate_party_from_reload", "_ch2://", ch);
    }
  }
}

void read_stats(ReloadNode* node, HeroState& hero, SlotSeen& seen) {
  // The document names every stat it holds: the others are 0.
  hero.stats = {};
  for (ReloadNode* stat = FirstChildNode(node); stat; stat = NextSiblingNode(stat)) {
    if (save_name_code(stat) != SaveName::stat) {
      save_unexpected_node(628, "gamestate_party_from_reload", "_ch2://", stat);
      continue;
    }
    // The index is checked at 64 bits and narrowed afterwards. Narrowed first, 4294967296 would
    // become 0 and overwrite a real stat. The other indexed readers follow the same order.
    const std::int64_t i = NodeInteger(stat);
    if (i < 0 || i >= kStatCount) {
      save_slot_error("invalid stat id " + std::to_string(i));
      continue;
    }
    const std::size_t s = std::size_t(i);
    bool has_base = false;
    for (ReloadNode* ch = FirstChildNode(stat); ch; ch = NextSiblingNode(ch)) {
      switch (save_name_code(ch)) {
        case SaveName::cur: hero.stats.cur[s] = saved_int(ch); break;
        case SaveName::max: hero.stats.max[s] = saved_int(ch); break;
        case SaveName::base: hero.stats.base[s] = saved_int(ch); has_base = true; break;
        default: break;
      }
    }
    // A single stat without a base is enough to have the bases of the whole slot recomputed. That
    // has to wait for read_slot, because the equipment may not have been read yet.
    if (!has_base) seen.missing_base = true;
  }
}

void read_hand(ReloadNode* node, HeroState& hero) {
  for (ReloadNode* frame = FirstChildNode(node); frame; frame = NextSiblingNode(frame)) {
    if (save_name_code(frame) != SaveName::frame) {
      save_unexpected_node(663, "gamestate_party_from_reload", "_ch2://", frame);
      continue;
    }
    const std::int64_t k = NodeInteger(frame);
    if (k != 0 && k != 1) {
      save_slot_error("Invalid hand position frame num " + std::to_string(k));
      continue;
    }
    // Set only once a valid frame turns up, so an empty hand node, or one with nothing but refused
    // frames, does not mark the hand as script-set.
    hero.hand_set_by_script = -1;
    // Starting from a fresh point means a frame that names only x gets y 0, not the y the hero had
    // before.
    XYPair point{0, 0};
    for (ReloadNode* ch = FirstChildNode(frame); ch; ch = NextSiblingNode(ch)) {
      if (save_name_code(ch) == SaveName::x) point.x = saved_int(ch);
      if (save_name_code(ch) == SaveName::y) point.y = saved_int(ch);
    }
    hero.hand[std::size_t(k)] = point;
  }
}

void read_elements(ReloadNode* node, HeroState& hero) {
  for (ReloadNode* element = FirstChildNode(node); element; element = NextSiblingNode(element)) {
    const SaveName code = save_name_code(element);
    // These three names are accepted and passed over without a report; only element nodes change
    // the hero.
    if (code == SaveName::weak || code == SaveName::strong || code == SaveName::absorb) continue;
    if (code != SaveName::element) {
      save_unexpected_node(683, "gamestate_party_from_reload", "_ch2://", element);
      continue;
    }
    const std::int64_t i = NodeInteger(element);
    // An element beyond the game's count is dropped without a message, unlike a bad stat or
    // equipment index.
    if (i < 0 || i >= element_count()) continue;
    // An element node without a damage child, or with a damage that is not finite, ends up at 1.0.
    // An element with no node at all keeps its present value.
    double damage = 1.0;
    for (ReloadNode* ch = FirstChildNode(element); ch; ch = NextSiblingNode(ch))
      if (save_name_code(ch) == SaveName::damage) damage = node_float(ch, 1.0);
    // Converting a double outside float's range is undefined in C++, so the bound is applied
    // first: 1e300 becomes the largest float.
    const double limit = std::numeric_limits<float>::max();
    hero.elements[std::size_t(i)] = float(std::clamp(damage, -limit, limit));
  }
}

void read_spell_lists(ReloadNode* node, std::int32_t slot) {
  for (ReloadNode* list = FirstChildNode(node); list; list = NextSiblingNode(list)) {
    if (save_name_code(list) != SaveName::list) {
      save_unexpected_node(695, "gamestate_party_from_reload", "_ch2://", list);
      continue;
    }
    const std::int64_t l = NodeInteger(list);
    if (l < 0 || l >= kHeroSpellLists) {
      save_slot_error("invalid spell list id " + std::to_string(l));
      continue;
    }
    // The number on the list node decides which list is filled; the callee only reports it if the
    // spells node inside names another.
    gamestate_spelllist_from_reload(slot, std::int32_t(l), list);
  }
}

void read_level_mp(ReloadNode* node, HeroState& hero) {
  // The writer names all eight levels; one left out is spent, not refilled.
  hero.level_mp.fill(0);
  for (ReloadNode* lev = FirstChildNode(node); lev; lev = NextSiblingNode(lev)) {
    if (save_name_code(lev) != SaveName::lev) {
      save_unexpected_node(707, "gamestate_party_from_reload", "_ch2://", lev);
      continue;
    }
    const std::int64_t l = NodeInteger(lev);
    if (l < 0 || l >= kLevelMpLevels) {
      save_slot_error("invalid level mp slot " + std::to_string(l));
      continue;
    }
    hero.level_mp[std::size_t(l)] = saved_int(save_child(lev, SaveName::val));
  }
}

void read_equipment(ReloadNode* node, HeroState& hero, SlotSeen& seen) {
  // Every slot is emptied first, so gear that addhero may have put on does not survive where the
  // document names none.
  hero.equipment.fill(-1);
  for (ReloadNode* equip = FirstChildNode(node); equip; equip = NextSiblingNode(equip)) {
    if (save_name_code(equip) != SaveName::equip) {
      save_unexpected_node(719, "gamestate_party_from_reload", "_ch2://", equip);
      continue;
    }
    const std::int64_t e = NodeInteger(equip);
    if (e < 0 || e >= kEquipmentSlots) {
      save_slot_error("invalid equip slot " + std::to_string(e));
      continue;
    }
    // An equip node without an item child stays at -1, which passes the range check and empties
    // the slot. For slot 0 that still counts as a weapon entry, so read_slot does not put the
    // default weapon there.
    std::int32_t item = -1;
    if (ReloadNode* item_node = save_child(equip, SaveName::item)) item = saved_int(item_node);
    // A refused item leaves the slot as if the document did not name it.
    if (item < -1 || item > gen()[kLastItemWord]) {
      save_slot_error("invalid equip item " + std::to_string(item));
      continue;
    }
    hero.equipment[std::size_t(e)] = item;
    if (e == 0) seen.weapon = true;
  }
}

void read_slot_child(ReloadNode* ch, std::int32_t slot, SlotSeen& seen) {
  HeroState& hero = party()[slot];
  switch (save_name_code(ch)) {
    // The id has already been used by read_slot, before this walk. The other names are listed so
    // that they are not reported as unexpected; they change nothing.
    case SaveName::id:
    case SaveName::rename_on_add:
    case SaveName::rename_on_status:
    case SaveName::hide_empty_lists:
    case SaveName::battle_menus:
    case SaveName::wep: break;
    case SaveName::name: hero.name = NodeValueString(ch); break;
    case SaveName::locked:
      hero.locked = -1;
      seen.locked = true;
      break;
    case SaveName::stats:
      read_stats(ch, hero, seen);
      seen.stats = true;
      break;
    case SaveName::lev: hero.lev = saved_int(ch); break;
    case SaveName::lev_gain: hero.lev_gain = saved_int(ch); break;
    case SaveName::exp: hero.exp = saved_int(ch); break;
    case SaveName::exp_next: hero.exp_next = saved_int(ch); break;
    // A NaN or an infinity leaves the multiplier the hero already has.
    case SaveName::exp_mult: hero.exp_mult = node_float(ch, hero.exp_mult); break;
    case SaveName::def_wep: {
      const std::int32_t def_wep = saved_int(ch);
      // def_wep is one above the item id, with 0 for none, so the highest valid value is one above
      // the last item: with a last item of 254, 255 is accepted and 256 refused.
      if (def_wep < 0 || std::int64_t{def_wep} - 1 > gen()[kLastItemWord])
        save_slot_error("invalid default weapon " + std::to_string(def_wep));
      else
        hero.def_wep = def_wep;
      break;
    }
    case SaveName::in_battle:
      read_pic_pal(ch, hero.in_battle, 640);
      seen.in_battle = true;
      break;
    case SaveName::walkabout:
      read_pic_pal(ch, hero.walkabout, 645);
      seen.walkabout = true;
      break;
    case SaveName::portrait: read_pic_pal(ch, hero.portrait, 650); break;
    case SaveName::hand: read_hand(ch, hero); break;
    case SaveName::elements: read_elements(ch, hero); break;
    case SaveName::spell_lists:
      read_spell_lists(ch, slot);
      seen.spell_lists = true;
      break;
    case SaveName::level_mp:
      read_level_mp(ch, hero);
      seen.level_mp = true;
      break;
    case SaveName::equipment:
      read_equipment(ch, hero, seen);
      seen.equipment = true;
      break;
    default: save_unexpected_node(721, "gamestate_party_from_reload", "slot:/", ch);
  }
}

// Works in three steps: addhero sets up the hero, the walk over the children overwrites that with
// the saved values, and the rest settles what the walk did not see. The order matters, since an
// addhero after the walk would replace saved values.
void read_slot(ReloadNode* node, std::int32_t slot) {
  // Looked up by name ahead of the walk, so the id need not be the slot's first child.
  ReloadNode* id_node = save_child(node, SaveName::id);
  if (id_node) {
    const std::int64_t id = NodeInteger(id_node);
    if (id < 0 || id > gen()[kLastHeroWord]) {
      save_slot_error("invalid hero id " + std::to_string(id));
    } else {
      // addhero needs the level before the walk reaches the lev node, so it is fetched early and a
      // negative one is raised to 0.
      const std::int32_t lev = std::max(0, saved_int(save_child(node, SaveName::lev)));
      // A slot the document names twice: the first hero's walkabout must
      // not be left on the map without its record.
      if (party()[slot].id >= 0) deletehero(slot, true);
      addhero(std::int32_t(id), slot, lev, false, true);
    }
  }
  SlotSeen seen;
  for (ReloadNode* ch = FirstChildNode(node); ch; ch = NextSiblingNode(ch)) read_slot_child(ch, slot, seen);
  HeroState& hero = party()[slot];
  if (!seen.locked) hero.locked = 0;
  // An empty weapon slot is the default weapon, as equipping leaves it.
  if (seen.equipment && !seen.weapon) hero.equipment[0] = hero.def_wep - 1;
  const auto missing = [](std::int32_t line, const char* name) {
    save_missing_node(line, "gamestate_party_from_reload", std::string("slot:/") + name);
  };
  if (!seen.stats) missing(611, "stats");
  if (!seen.in_battle) missing(637, "in_battle");
  if (!seen.walkabout) missing(642, "walkabout");
  if (!seen.spell_lists) missing(685, "spell_lists");
  if (!seen.level_mp) missing(697, "level_mp");
  if (!seen.equipment) missing(709, "equipment");
  // Comes last because the bases are derived from the equipment, which must be complete by now,
  // the default weapon included.
  if (seen.missing_base) compute_hero_base_stats(slot);
}

}  // namespace

void gamestate_party_to_reload(ReloadNode* root) {
  ReloadNode* party_node = SetChildNull(root, "party");
  if (!party_node) return;
  // One scratch definition for every slot's portrait.
  HeroDefinition definition;
  // The bound is inclusive, and empty slots are written as well.
  for (std::int32_t slot = 0; slot <= kLastPartySlot; ++slot) write_slot(party_node, slot, definition);
}

void gamestate_spelllist_to_reload(std::int32_t slot, std::int32_t list, ReloadNode* list_node) {
  ReloadNode* spells = SetChildInteger(list_node, "spells", list);
  if (!spells) return;
  const auto& entries = party()[slot].spell_lists[std::size_t(list)];
  for (std::int32_t e = 0; e < kHeroSpellSlots; ++e) {
    // An entry is the attack id plus one, with 0 for an empty place: entry 6 is saved as attack 5,
    // and entry 0 gives -1 and is left out. Widening first keeps the subtraction from overflowing.
    const std::int64_t attack = std::int64_t{entries[std::size_t(e)]} - 1;
    if (attack >= 0) SetChildInteger(AppendChildInteger(spells, "spell", e), "attack", attack);
  }
}

void gamestate_party_from_reload(ReloadNode* node) {
  if (!node) return;
  for (ReloadNode* ch = FirstChildNode(node); ch; ch = NextSiblingNode(ch)) {
    if (save_name_code(ch) != SaveName::slot) {
      save_unexpected_node(734, "gamestate_party_from_reload", "node:/", ch);
      continue;
    }
    const std::int64_t slot = NodeInteger(ch);
    if (slot < 0 || slot > kLastPartySlot) {
      save_slot_error("invalid hero party slot " + std::to_string(slot));
      continue;
    }
    read_slot(ch, std::int32_t(slot));
  }
}

void gamestate_spelllist_from_reload(std::int32_t slot, std::int32_t list, ReloadNode* list_node) {
  // This function can be called from outside the party walk, so it checks the slot and the list
  // itself before indexing with them.
  if (!party().holds(slot) || list < 0 || list >= kHeroSpellLists) return;
  auto& entries = party()[slot].spell_lists[std::size_t(list)];
  // A spell the hero forgot is not in the document: addhero's must not stay.
  entries.fill(0);
  ReloadNode* spells = save_child(list_node, SaveName::spells);
  if (!spells) save_slot_error("savegame:739, in gamestate_spelllist_from_reload: Expected node parent:/spells missing");
  // A missing spells node counts as 0 here, so for list 2 the mismatch is reported as well, while
  // for list 0 only the missing node is. A mismatch does not stop the reading: the spells go into
  // the list the caller asked for.
  const std::int64_t value = spells ? NodeInteger(spells) : 0;
  if (value != list)
    save_slot_error("spell list id mismatch " + std::to_string(list) + "<>" + std::to_string(value));
  if (!spells) return;
  for (ReloadNode* spell = FirstChildNode(spells); spell; spell = NextSiblingNode(spell)) {
    if (save_name_code(spell) != SaveName::spell) {
      save_unexpected_node(755, "gamestate_spelllist_from_reload", "node:/", spell);
      continue;
    }
    const std::int64_t e = NodeInteger(spell);
    if (e < 0 || e >= kHeroSpellSlots) {
      save_slot_error("invalid spell list slot " + std::to_string(e));
      continue;
    }
    entries[std::size_t(e)] = one_above(saved_int(save_child(spell, SaveName::attack)));
  }
}

// Undoes the equipment's share of each stat: a max of 120 with bonuses of 20 gives a base of 100.
// The slot's max stats and equipment must both be in place before the call.
void compute_hero_base_stats(std::int32_t slot) {
  if (!party().holds(slot)) return;
  // Starts at zero and is indexed up to kStatCount below, so its size must not be smaller than
  // that count.
  std::array<std::int32_t, 12> bonuses{};
  add_equipment_bonuses(slot, bonuses);
  HeroStats& stats = party()[slot].stats;
  for (std::size_t i = 0; i < std::size_t(kStatCount); ++i)
    stats.base[i] = saturate_int32(std::int64_t{stats.max[i]} - bonuses[i]);
}
