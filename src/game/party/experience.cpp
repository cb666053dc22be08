/*
 * Turns experience into levels and levels into stats. distribute_party_experience weighs all
 * heroes, then for each one calls give_hero_experience, which raises lev and leaves the number of
 * levels taken in lev_gain, and apply_hero_level_change, which reads lev_gain to move the base
 * stats, refill the current ones and update the spells. That order matters, since lev_gain is the
 * only link between the two steps. Sums run in int64 and are saturated when stored.
 */
#include "game/party/experience.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/numeric.h"
#include "game/game_state.h"
#include "game/party/hero_levels.h"
#include "game/party/hero_spells.h"
#include "game/party/party.h"
#include "gamedata/general.h"
#include "gamedata/heroes.h"
#include "gamedata/heroservices.h"
#include "gamedata/session.h"

namespace {

constexpr std::int32_t kLevelCapWord = 87;
constexpr std::int32_t kSecondLevelCapWord = 191;
constexpr std::int32_t kReserveExpWord = 90;
constexpr std::int32_t kLockedReserveExpWord = 91;
// While this bit is set, a level change leaves the current HP as it was; the next bit does the
// same for MP and level MP together.
constexpr std::int32_t kKeepHpOnLevelBit = 2;
constexpr std::int32_t kKeepMpOnLevelBit = 3;
constexpr std::int32_t kLevelGainsEquipmentBit = 9;
constexpr std::int32_t kDeadShareExpBit = 19;
constexpr std::int32_t kUndividedExpBit = 30;
constexpr std::int32_t kStatMP = 1;

bool hero_in(std::int32_t slot) { return slot >= 0 && slot <= kLastPartySlot && party()[slot].id >= 0; }

// The experience curve repeats with period 1 or 2 wherever the next two
// levels cost what this one does two apart; then whole periods are taken
// at once. Returns true once the cap ends the climb.
bool take_whole_periods(HeroState& h, std::int64_t& exp, std::int32_t cap) {
  // e1 is the stored price of the next level, e2 and e3 the prices of the two after it. Equal e1
  // and e3 mean the prices alternate e1, e2, e1, or stay constant.
  const std::int64_t e1 = h.exp_next;
  const std::int64_t e2 = exp_for_level(saturate_int32(std::int64_t(h.lev) + 2), h.exp_mult);
  const std::int64_t e3 = exp_for_level(saturate_int32(std::int64_t(h.lev) + 3), h.exp_mult);
  if (e3 != e1) return false;
  const std::int64_t left = std::int64_t(cap) - h.lev;
  const std::int64_t period = e1 + e2;
  // A period that costs nothing or pays back never stops the climb.
  std::int64_t levels = left;
  if (period > 0) {
    // When e2 is negative the period costs less than its first level, yet that level must still be
    // affordable, hence the larger of the two.
    const std::int64_t need = std::max(e1, period);
    // With both prices 1,000,000 and exp 5,000,000: need is 2,000,000, 3,000,000 / 2,000,000 gives
    // 1, plus 1 makes 2 periods or 4 levels. 1,000,000 stays in exp, and the caller's loop buys
    // the fifth level with it.
    levels = exp >= need ? ((exp - need) / period + 1) * 2 : 0;
  }
  if (levels >= left) {
    h.lev = cap;
    h.lev_gain = saturate_int32(h.lev_gain + left);
    h.exp_next = exp_for_level(saturate_int32(std::int64_t(cap) + 1), h.exp_mult);
    exp = 0;
    return true;
  }
  // An even number of levels brings the curve back to the same price, so exp_next stays right
  // without being computed again.
  h.lev = std::int32_t(h.lev + levels);
  h.lev_gain = std::int32_t(h.lev_gain + levels);
  exp -= levels / 2 * period;
  return false;
}

// Slots below kActivePartySlots count fully; a reserve hero's word is a percentage, so 50 gives a
// weight of 0.5.
double experience_weight(std::int32_t slot) {
  if (!hero_in(slot)) return 0.0;
  const HeroState& h = party()[slot];
  if (h.stats.cur[std::size_t(kStatHP)] < 1 && !read_general_bitset(kDeadShareExpBit)) return 0.0;
  if (slot < kActivePartySlots) return 1.0;
  return gen()[h.locked != 0 ? kLockedReserveExpWord : kReserveExpWord] / 100.0;
}

}  // namespace

std::int32_t level_cap() { return std::min(gen()[kLevelCapWord], gen()[kSecondLevelCapWord]); }

bool can_gain_level(std::int32_t slot) {
  return slot >= 0 && slot <= kLastPartySlot && party()[slot].id != -1 && party()[slot].lev < level_cap();
}

bool give_hero_experience(std::int32_t slot, std::int32_t amount) {
  if (slot < 0 || slot > kLastPartySlot) return false;
  HeroState& h = party()[slot];
  // Cleared before the cap is tested, so that a hero who can gain nothing doesn't have an earlier
  // gain applied again by apply_hero_level_change.
  h.lev_gain = 0;
  if (!can_gain_level(slot)) return false;
  const std::int32_t cap = level_cap();
  // A negative amount lowers the experience, below 0 if need be, but takes no level away.
  std::int64_t exp = std::int64_t(h.exp) + amount;
  while (exp >= h.exp_next) {
    if (take_whole_periods(h, exp, cap)) break;
    // The whole periods may have left less than one level's price; going on would make exp
    // negative.
    if (exp < h.exp_next) break;
    exp -= h.exp_next;
    h.lev_gain++;
    h.lev++;
    h.exp_next = exp_for_level(saturate_int32(std::int64_t(h.lev) + 1), h.exp_mult);
    if (h.lev >= cap) {
      exp = 0;
      break;
    }
  }
  h.exp = saturate_int32(exp);
  return true;
}

std::int32_t distribute_party_experience(std::int32_t amount) {
  std::array<double, kLastPartySlot + 1> weight{};
  double total = 0.0;
  for (std::int32_t slot = 0; slot <= kLastPartySlot; ++slot) total += weight[std::size_t(slot)] = experience_weight(slot);
  // Three living active heroes and two unlocked reserves at 50 percent weigh 4 in total, so 1000
  // becomes 250 for an active hero and 125 for a reserve. The test for a positive total avoids
  // dividing by 0 when nobody counts.
  if (total > 0.0 && !read_general_bitset(kUndividedExpBit)) amount = rounded_int32(amount / total);
  bool any = false;
  for (std::int32_t slot = 0; slot <= kLastPartySlot; ++slot) {
    if (!hero_in(slot)) continue;
    // The call stands left of the || so that it runs for each hero, even after an earlier one has
    // set any.
    any = give_hero_experience(slot, rounded_int32(amount * weight[std::size_t(slot)])) || any;
    apply_hero_level_change(slot, false);
  }
  return any ? amount : 0;
}

void apply_hero_level_change(std::int32_t slot, bool forget) {
  if (!hero_in(slot)) return;
  HeroState& h = party()[slot];
  h.learnt_spells.fill(0);
  if (h.lev_gain == 0) return;
  HeroDefinition definition(h.id);
  load_hero_definition(definition, h.id);
  // A negative lev_gain puts the old level above the new one, and the differences below then lower
  // the stats.
  const std::int32_t old_level = saturate_int32(std::int64_t(h.lev) - h.lev_gain);
  std::array<std::int32_t, kStatCount> bonuses{};
  const bool equipment_grows = read_general_bitset(kLevelGainsEquipmentBit);
  if (equipment_grows) add_equipment_bonuses(slot, bonuses);
  for (std::size_t i = 0; i < std::size_t(kStatCount); ++i) {
    const std::int32_t low = definition.stats_at_zero[i], high = definition.stats_at_max[i];
    // Only the difference between two points of the curve is added, so whatever else has changed
    // the base survives: a base of 43 where the curve goes from 40 to 46 becomes 49.
    std::int64_t base = std::int64_t(h.stats.base[i]) + stat_at_level(h.lev, low, high) - stat_at_level(old_level, low, high);
    if (equipment_grows) base += std::int64_t(h.lev_gain) * bonuses[i];
    h.stats.base[i] = saturate_int32(base);
  }
  // Must follow the new base stats and precede the refills below, which copy from max.
  recompute_hero_max_stats(slot);
  HeroStats& s = h.stats;
  if (!read_general_bitset(kKeepHpOnLevelBit)) s.cur[std::size_t(kStatHP)] = s.max[std::size_t(kStatHP)];
  if (!read_general_bitset(kKeepMpOnLevelBit)) {
    s.cur[std::size_t(kStatMP)] = s.max[std::size_t(kStatMP)];
    reset_hero_level_mp(h);
  }
  for (std::size_t i = 2; i < std::size_t(kStatCount); ++i) s.cur[i] = s.max[i];
  updateherospells(slot, forget);
}
