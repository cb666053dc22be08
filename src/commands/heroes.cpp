// What each party hero is: stats and their caps, level and experience,
// level MP, spell lists, pictures and palettes, elemental damage and hand
// points.
#include <algorithm>
#include <array>
#include <string>

#include "commands/command_rows.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "gamedata/heroes.h"
#include "gamedata/heroservices.h"
#include "gamedata/session.h"
#include "game/game_state.h"
#include "game/party/elements.h"
#include "game/party/experience.h"
#include "game/party/hero_levels.h"
#include "game/party/hero_spells.h"
#include "game/party/party.h"
#include "game/state/party_queries.h"
#include "game/state/tags.h"
#include "game/walkabouts/walkabouts.h"
#include "script/scripterr.h"

namespace {

using commands::arg;
using commands::give;

constexpr std::int32_t kLevelStat = 12;
constexpr std::int32_t kStatMP = 1;
// The first of a run of words, one for each stat: the cap of stat 3 is in word 68.
constexpr std::int32_t kStatCapWord = 65;
constexpr std::int32_t kLastBattlePictureWord = 26;
constexpr std::int32_t kLastWalkaboutWord = 30;
constexpr std::int32_t kLastPortraitWord = 84;
constexpr std::int32_t kElementCountWord = 89;
constexpr std::int32_t kLastLevelMp = 7;
constexpr std::int32_t kLastPaletteNumber = 32767;
// The experience multiplier experiencetolevel uses when the script names no hero.
constexpr double kNewHeroMultiplier = 0.2;

HeroState& hero(std::int32_t slot) { return party()[slot]; }
// Commands that use this act on the nearest slot when the argument is out of range; those that use
// slot_in_range report it and do nothing.
std::int32_t clamped_slot(std::int32_t i) { return limit_to_range(arg(i), 0, kLastPartySlot); }
bool slot_in_range(std::int32_t i) {
  return check_arg_in_range(arg(i), 0, kLastPartySlot, "hero party slot", nullptr, ErrorLevel(4));
}
bool stat_arg(std::int32_t i, std::int32_t last) {
  return check_arg_in_range(arg(i), 0, last, "stat ID", nullptr, ErrorLevel(5));
}

// The hero tags are evaluated first, so that what depends on tags is refreshed from their new
// values.
void tags_follow_the_party() {
  evaluate_hero_tags();
  refresh_tag_dependents(-1);
}

// Stat 12 stands for the level; types 0-2 are current, maximum and base.
void getherostat() {
  const HeroState& h = hero(clamped_slot(0));
  if (!stat_arg(1, kLevelStat)) return;
  const std::int32_t stat = arg(1), type = arg(2);
  const std::size_t s = std::size_t(stat);
  if (type < 0 || type > 2) {
    scripterr("get hero stat: stat type not 'current stat', 'maximum stat' or 'base stat'", 5);
  } else if (stat == kLevelStat) {
    // The level has no base value, so type 2 answers 0; type 1 is the gain of the last level
    // change.
    give(type == 0 ? h.lev : type == 1 ? h.lev_gain : 0);
  } else {
    give(type == 0 ? h.stats.cur[s] : type == 1 ? h.stats.max[s] : h.stats.base[s]);
  }
}

void setherostat() {
  const std::int32_t slot = clamped_slot(0);
  HeroState& h = hero(slot);
  if (!stat_arg(1, kLevelStat)) return;
  const std::int32_t stat = arg(1), value = arg(2), type = arg(3);
  const std::size_t s = std::size_t(stat);
  if (type < 0 || type > 2) {
    scripterr("set hero stat: stat type not 'current stat', 'maximum stat' or 'base stat'", 5);
  } else if (stat == kLevelStat) {
    // Only the number is written here. Stats, experience and spells do not follow it as they do in
    // setherolevel.
    if (type == 0) h.lev = value;
    if (type == 1) h.lev_gain = value;
  } else if (type == 0) {
    h.stats.cur[s] = value;
    // Of the current stats only HP refreshes the tags.
    if (stat == kStatHP) tags_follow_the_party();
  } else if (type == 1) {
    // The base moves by as much as the maximum does: base 50 and maximum 60 set to 75 give base
    // 65. This must come before the next line, because it needs the old maximum.
    h.stats.base[s] = saturate_int32(std::int64_t(h.stats.base[s]) + value - h.stats.max[s]);
    h.stats.max[s] = value;
  } else {
    h.stats.base[s] = value;
    // The opposite direction from type 1: the base is given and the maximum is worked out from it.
    recompute_hero_max_stats(slot);
  }
}

void getherostatcap() {
  if (stat_arg(0, kStatCount - 1)) give(gen()[kStatCapWord + arg(0)]);
}

void setherostatcap() {
  if (!stat_arg(0, kStatCount - 1)) return;
  const std::int32_t cap = arg(1);
  if (cap < 0) {
    scripterr("set hero stat cap: invalid negative cap value " + std::to_string(cap), 5);
    return;
  }
  // The cap is stored before the loop, so that the maximums are recomputed with it in place.
  gen()[kStatCapWord + arg(0)] = cap;
  // An empty slot's stats mean nothing; only its id counts.
  for (std::int32_t slot = 0; slot <= kLastPartySlot; ++slot) {
    if (hero(slot).id < 0) continue;
    recompute_hero_max_stats(slot);
    HeroStats& st = hero(slot).stats;
    // The stats from 2 on are set to their maximum, but HP and MP are only lowered to it: 30 HP of
    // 100 stay 30, while 120 become 100.
    for (std::size_t i = 2; i < std::size_t(kStatCount); ++i) st.cur[i] = st.max[i];
    for (std::size_t i : {std::size_t(kStatHP), std::size_t(kStatMP)}) st.cur[i] = std::min(st.cur[i], st.max[i]);
  }
}

void setherolevel() {
  if (!slot_in_range(0) || arg(1) < 0) return;
  HeroState& h = hero(arg(0));
  // The gain is taken before the level is overwritten: going from level 10 to 7 leaves -3, which
  // herolevelled then reports.
  h.lev_gain = saturate_int32(std::int64_t(arg(1)) - h.lev);
  h.lev = arg(1);
  // The hero starts the new level with no experience in it, so the amount needed next is that of
  // the level above.
  h.exp_next = exp_for_level(one_above(h.lev), h.exp_mult);
  h.exp = 0;
  apply_hero_level_change(arg(0), arg(2) != 0);
  tags_follow_the_party();
}

void giveexperience() {
  // Slot -1 shares the amount among the party through distribute_party_experience; any other value
  // must be a valid slot and gets the whole amount alone.
  if (arg(0) == -1) {
    distribute_party_experience(arg(1));
  } else {
    if (!slot_in_range(0)) return;
    give_hero_experience(arg(0), arg(1));
    apply_hero_level_change(arg(0), false);
  }
  tags_follow_the_party();
}

void herolevelled() { give(hero(clamped_slot(0)).lev_gain); }

// The experience from level 0 to the hero's level.
std::int64_t experience_of_level(const HeroState& h) { return total_exp_for_level(h.lev, h.exp_mult); }

void totalexperience() {
  if (!slot_in_range(0)) return;
  const HeroState& h = hero(arg(0));
  // exp counts only from the start of the current level, so the total is what the levels below
  // took plus exp. The sum is made in 64 bits and held at the 32-bit ends.
  give(saturate_int32(experience_of_level(h) + h.exp));
}

void experiencetolevel() {
  const std::int32_t slot = commands::arg_or(1, -1);
  double mult = kNewHeroMultiplier;
  if (slot != -1) {
    if (!slot_in_range(1)) return;
    // An empty slot has no multiplier worth using, so it is reported and no value is given.
    if (hero(slot).id < 0) {
      scripterr(current_command_name() + ": empty hero slot " + std::to_string(slot), 5);
      return;
    }
    mult = hero(slot).exp_mult;
  }
  give(saturate_int32(total_exp_for_level(arg(0), mult)));
}

void experiencetonextlevel() {
  if (slot_in_range(0)) give(saturate_int32(std::int64_t(hero(arg(0)).exp_next) - hero(arg(0)).exp));
}

// A total below what the hero's level took starts the climb again from
// level 0; the drop is then a level change from the old level, so the base
// stats follow the curve down instead of keeping the old level's.
void setexperience() {
  if (!slot_in_range(0) || arg(1) < 0) return;
  const std::int32_t slot = arg(0), total = arg(1);
  const bool forget = arg(2) != 0;
  HeroState& h = hero(slot);
  const std::int64_t needed = experience_of_level(h);
  // Cleared in both cases, because give_hero_experience adds to what is there. If the level took
  // 1000, a total of 1300 grants 300 on top of it, and a total of 400 is granted from level 0.
  h.exp = 0;
  if (total < needed) {
    const std::int32_t old_level = h.lev;
    h.lev = 0;
    h.exp_next = exp_for_level(1, h.exp_mult);
    give_hero_experience(slot, total);
    // Replaces the gain left by the climb from 0 with the change from the old level: from level 10
    // down to 6 it is -4. It has to be set before the level change is applied.
    h.lev_gain = saturate_int32(std::int64_t(h.lev) - old_level);
    apply_hero_level_change(slot, forget);
    // Cleared after the level change, so that spellslearnt finds no new spells following a drop.
    h.learnt_spells.fill(0);
  } else {
    // The total is at least the amount needed here, so the difference is not negative.
    give_hero_experience(slot, std::int32_t(total - needed));
    apply_hero_level_change(slot, forget);
  }
  tags_follow_the_party();
}

bool level_mp_args() {
  return slot_in_range(0) && check_arg_in_range(arg(1), 0, kLastLevelMp, "mp level", nullptr, ErrorLevel(4));
}

void getlevelmp() {
  if (!level_mp_args()) return;
  const HeroState& h = hero(arg(0));
  const std::int32_t type = commands::arg_or(2, 0);
  const std::size_t level = std::size_t(arg(1));
  if (type == 0) {
    give(h.level_mp[level]);
  } else if (type == 1) {
    // The maximum is not stored with the hero; it is worked out from the level each time, into an
    // array that starts at zero.
    std::array<std::int32_t, 8> most{};
    distribute_level_mp(most, h.lev);
    give(most[level]);
  } else {
    scripterr("getlevelmp: stat type should be currentstat (0) or maximumstat (1), not " + std::to_string(type), 5);
  }
}

void setlevelmp() {
  // The value is stored as given, without comparing it with the maximum for the hero's level.
  if (level_mp_args()) hero(arg(0)).level_mp[std::size_t(arg(1))] = arg(2);
}

// Success answers -1 here, unlike forgetspell, which answers 1.
void teachspell() { give(trylearn(clamped_slot(0), arg(1)) ? -1 : 0); }

void forgetspell() {
  bool forgot = false;
  for (auto& list : hero(clamped_slot(0)).spell_lists) {
    for (std::int32_t& entry : list) {
      if (entry != arg(1)) continue;
      // The entry is zeroed in place, so the other spells keep their positions. The search goes
      // on, and further copies of the spell are removed too.
      entry = 0;
      forgot = true;
    }
  }
  give(forgot ? 1 : 0);
}

bool spell_place(std::int32_t list, std::int32_t entry) {
  return list >= 0 && list < kHeroSpellLists && entry >= 0 && entry < kHeroSpellSlots;
}

void readspell() {
  // A bad slot is reported, but a bad list or entry gives no value and no message.
  if (slot_in_range(0) && spell_place(arg(1), arg(2)))
    give(hero(arg(0)).spell_lists[std::size_t(arg(1))][std::size_t(arg(2))]);
}

void writespell() {
  // Any bad argument is ignored silently. A spell value of 0 empties the entry.
  if (in_range(arg(0), 0, kLastPartySlot) && spell_place(arg(1), arg(2)) && arg(3) >= 0)
    hero(arg(0)).spell_lists[std::size_t(arg(1))][std::size_t(arg(2))] = arg(3);
}

void knowsspell() {
  // Empty entries hold 0, so without this check asking for spell 0 would find one.
  if (arg(1) < 1) return;
  for (const auto& list : hero(clamped_slot(0)).spell_lists)
    if (std::find(list.begin(), list.end(), arg(1)) != list.end()) give(1);
}

void canlearnspell() {
  const std::int32_t slot = clamped_slot(0);
  if (hero(slot).id < 0) {
    scripterr("can learn spell: fail on empty party slot " + std::to_string(slot), 4);
    return;
  }
  give(can_learn_spell(slot, arg(1), arg(2)) ? 1 : 0);
}

// The suffix keeps the command apart from the party function it calls.
void updateherospells_command() {
  if (slot_in_range(0)) updateherospells(arg(0), arg(1) != 0);
}

// The n-th spell learnt at the last level change, walking the bits list by
// list; n = -1 asks for their count. Nothing found answers 0.
template <std::int32_t Offset>
void spellslearnt() {
  if (!slot_in_range(0)) return;
  const HeroState& h = hero(arg(0));
  std::int32_t seen = 0;
  for (std::size_t n = 0; n < std::size_t(kHeroSpellLists * kHeroSpellSlots); ++n) {
    // Each word holds 16 bits, so place 50 is bit 2 of word 3. Places number the entries of list 0
    // first, then those of list 1, and so on.
    if (!(h.learnt_spells[n / 16] & (1 << (n % 16)))) continue;
    if (seen == arg(1)) {
      // The two commands differ only in Offset: for a stored entry of 5, command 186 answers 4 and
      // command 469 answers 5.
      give(h.spell_lists[n / kHeroSpellSlots][n % kHeroSpellSlots] + Offset);
      return;
    }
    ++seen;
  }
  // seen is never -1, so a request for the count passes through the whole loop and ends here.
  if (arg(1) == -1) give(seen);
}

// Any type other than 0 or 1 means the portrait, so callers limit or check the type first.
PicturePalette& picture_of(HeroState& h, std::int32_t type) {
  return type == 0 ? h.in_battle : type == 1 ? h.walkabout : h.portrait;
}

void walkabout_changed(std::int32_t slot, std::int32_t type) {
  // Only heroes in the active slots have a walkabout to refresh, and the other two picture types
  // do not touch it.
  if (type == 1 && slot < kActivePartySlots) refresh_party_walkabouts();
}

void setheropicture() {
  if (!slot_in_range(0)) return;
  const std::int32_t type = limit_to_range(arg(2), 0, 2);
  // Portraits alone accept -1; the other two types start at 0. The upper end is read from the
  // general word for that type.
  const std::int32_t low = type == 2 ? -1 : 0;
  const std::int32_t word = type == 0 ? kLastBattlePictureWord : type == 1 ? kLastWalkaboutWord : kLastPortraitWord;
  const std::int32_t high = gen()[word];
  picture_of(hero(arg(0)), type).pic = limit_to_range(arg(1), low, high);
  walkabout_changed(arg(0), type);
}

void setheropalette() {
  if (!slot_in_range(0)) return;
  const std::int32_t type = limit_to_range(arg(2), 0, 2);
  picture_of(hero(arg(0)), type).pal = limit_to_range(arg(1), -1, kLastPaletteNumber);
  walkabout_changed(arg(0), type);
}

template <std::int32_t PicturePalette::*Field>
void getheropicture() {
  // A bad type gives no value, while a bad slot is moved to the nearest one.
  if (in_range(arg(1), 0, 2)) give(picture_of(hero(clamped_slot(0)), arg(1)).*Field);
}

template <bool Palette>
void resetheropicture() {
  if (!valid_hero_party_slot(arg(0), kLastPartySlot, 4)) return;
  if (!check_arg_in_range(arg(1), 0, 2, "hero picture type", nullptr, ErrorLevel(4))) return;
  const std::int32_t type = arg(1);
  HeroState& h = hero(arg(0));
  HeroDefinition d(h.id);
  // The hero's own definition is loaded to find the starting picture and palette; the template
  // argument picks which one of the two is put back.
  load_hero_definition(d, h.id);
  const PicturePalette defined = type == 0   ? PicturePalette{d.battle_pic, d.battle_pal}
                                 : type == 1 ? PicturePalette{d.walkabout_pic, d.walkabout_pal}
                                             : PicturePalette{d.portrait_pic, d.portrait_pal};
  PicturePalette& current = picture_of(h, type);
  (Palette ? current.pal : current.pic) = Palette ? defined.pal : defined.pic;
  walkabout_changed(arg(0), type);
}

// Elements past the 64 a hero holds are refused whatever general word 89
// says, since a script may write it.
bool element_args(std::int32_t slot_level) {
  if (!valid_hero_party_slot(arg(0), kLastPartySlot, slot_level)) return false;
  // With 80 in the word the count is still 64, so the last element accepted is 63.
  const std::int32_t count = std::min<std::int32_t>(gen()[kElementCountWord], kMaxElements);
  return check_arg_in_range(arg(1), 0, count - 1, "element number", nullptr, ErrorLevel(4));
}

// Rounding matters: a stored 0.29 is slightly less as a float, and cutting off the fraction would
// answer 28 for the 29 a script had set.
std::int32_t percent_of(float factor) { return rounded_int32(double(factor) * 100.0); }

void setheroelementaldamage() {
  if (element_args(5)) hero(arg(0)).elements[std::size_t(arg(1))] = float(arg(2) * 0.01);
}

void getheroelementaldamage() {
  if (element_args(5)) give(percent_of(hero(arg(0)).elements[std::size_t(arg(1))]));
}

void heroelementalresist() {
  if (!element_args(5)) return;
  std::array<float, kMaxElements> resists{};
  // Works out the hero's resistances for the whole array, of which one is answered;
  // getheroelementaldamage reads the stored factor instead.
  hero_elemental_resists(resists, arg(0));
  give(percent_of(resists[std::size_t(arg(1))]));
}

bool hand_args() {
  return slot_in_range(0) && check_arg_in_range(arg(1), 0, 1, "attack frame", nullptr, ErrorLevel(5));
}

template <std::int32_t XYPair::*Axis>
void setherohand() {
  if (!hand_args()) return;
  HeroState& h = hero(arg(0));
  h.hand[std::size_t(arg(1))].*Axis = arg(2);
  // Setting either axis marks the hand points as the script's.
  h.hand_set_by_script = 1;
}

template <std::int32_t XYPair::*Axis>
void getherohand() {
  if (hand_args()) give(hero(arg(0)).hand[std::size_t(arg(1))].*Axis);
}

template <std::int32_t XYPair::*Axis>
void defaultherohand() {
  // Looks up the definition by the hero's id, so it answers the original point even after
  // setherohand has changed the hero's own.
  if (hand_args()) give(hero_definition_pair(hero(arg(0)).id, arg(1)).*Axis);
}

constexpr auto kRows = std::to_array<CommandRow>({
    {64, getherostat},
    {83, setherostat},
    {545, getherostatcap},
    {546, setherostatcap},
    {183, setherolevel},
    {184, giveexperience},
    {185, herolevelled},
    {269, totalexperience},
    {270, experiencetolevel},
    {271, experiencetonextlevel},
    {272, setexperience},
    {287, getlevelmp},
    {288, setlevelmp},
    {127, teachspell},
    {128, forgetspell},
    {129, readspell},
    {130, writespell},
    {131, knowsspell},
    {132, canlearnspell},
    {445, updateherospells_command},
    {186, spellslearnt<-1>},
    {469, spellslearnt<0>},
    {110, setheropicture},
    {111, setheropalette},
    {112, getheropicture<&PicturePalette::pic>},
    {113, getheropicture<&PicturePalette::pal>},
    {449, resetheropicture<false>},
    {450, resetheropicture<true>},
    {497, setheroelementaldamage},
    {498, getheroelementaldamage},
    {499, heroelementalresist},
    {534, setherohand<&XYPair::x>},
    {535, setherohand<&XYPair::y>},
    {536, getherohand<&XYPair::x>},
    {537, getherohand<&XYPair::y>},
    {538, defaultherohand<&XYPair::x>},
    {539, defaultherohand<&XYPair::y>},
});

}  // namespace

std::span<const CommandRow> world_hero_commands() { return kRows; }
