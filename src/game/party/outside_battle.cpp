/*
 * Uses attacks on party heroes outside battle by borrowing the battle rules. use_attack_on_party
 * picks the valid targets and calls apply_attack_to_hero for each, which copies the stats of user
 * and target into temporary battle slots, lets inflict work on those and writes the outcome back
 * to the hero. Afterwards it asks for a party death check and brings the tags up to date. The
 * cursor functions find heroes by the same validity test, and one shared OutsideBattleTargets
 * holds the targeting state.
 */
#include "game/party/outside_battle.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/numeric.h"
#include "game/battle_math/inflict.h"
#include "game/game_state.h"
#include "game/party/elements.h"
#include "game/party/party.h"
#include "game/state/audio.h"
#include "game/state/tags.h"
#include "gamedata/attacks.h"
#include "gamedata/general.h"
#include "gamedata/session.h"

namespace {

// Handed out by reference; a reset assigns over it in place, so references already held stay valid
// and see the cleared values.
OutsideBattleTargets g_targets;

constexpr std::int32_t kActive = 4;

bool occupied(std::int32_t slot) { return slot >= 0 && slot <= 40 && party()[slot].id >= 0; }

// The caster's slot: the user's stats, or with none the rounded average of
// the active heroes'.
void fill_attacker(BattleSlot& slot, std::int32_t user) {
  if (occupied(user)) {
    const HeroStats& s = party()[user].stats;
    for (int i = 0; i < kStatCount; i++) slot.cur_stat[i] = s.cur[i], slot.max_stat[i] = s.max[i];
    return;
  }
  // Sums are int64 because several int32 stats added together could overflow.
  std::array<std::int64_t, kStatCount> cur{}, max{};
  int n = 0;
  for (std::int32_t k = 0; k < kActive; k++) {
    if (!occupied(k)) continue;
    ++n;
    for (int i = 0; i < kStatCount; i++) cur[i] += party()[k].stats.cur[i], max[i] += party()[k].stats.max[i];
  }
  // With no active hero the slot keeps its initial values, and the division below is avoided.
  if (n == 0) return;
  for (int i = 0; i < kStatCount; i++) {
    // Halves go to the even number under the default rounding mode: 10 and 15 average 12.5, which
    // gives 12.
    slot.cur_stat[i] = saturate_int32(std::int64_t(std::nearbyint(double(cur[i]) / n)));
    slot.max_stat[i] = saturate_int32(std::int64_t(std::nearbyint(double(max[i]) / n)));
  }
}

}  // namespace

OutsideBattleTargets& outside_battle_targets() { return g_targets; }
void reset_outside_battle_targets() { g_targets = OutsideBattleTargets{}; }

bool valid_outside_battle_target(std::int32_t user, std::int32_t target, std::int32_t attack) {
  // occupied comes first because it also guards the party index used below. An attack of -1 is
  // allowed and accepts any living hero.
  if (!occupied(target) || attack > gen()[34] || attack < -1) return false;
  const bool alive = party()[target].stats.cur[0] > 0;
  if (attack == -1) return alive;
  AttackData a;
  load_attack_data(a, attack);
  switch (a.target_class) {
    case 2:
      // Without a user (below 0) this class accepts any hero here, subject to the test at the end.
      if (user >= 0 && target != user) return false;
      break;
    case 5:
      if (target == user) return false;
      break;
    case 10:
    // These two classes take only heroes without HP, the next one takes both the living and the
    // dead.
    case 15: return !alive;
    case 16: return true;
    default: break;
  }
  return alive || target_class_includes_slot(0, a, false);
}

// Moves before testing, so the slot under the cursor is not the first one tried. After four failed
// steps the cursor becomes -1, which ends the search even when no hero is valid.
bool step_target_cursor(std::int32_t direction, std::int32_t user, std::int32_t& cursor, std::int32_t attack) {
  for (int i = 0; i < kActive; i++) {
    wrap_step(cursor, 0, kActive - 1, direction);
    if (valid_outside_battle_target(user, cursor, attack)) return true;
  }
  cursor = -1;
  return false;
}

std::int32_t first_outside_battle_target(std::int32_t user, std::int32_t attack) {
  for (std::int32_t k = 0; k < kActive; k++)
    if (valid_outside_battle_target(user, k, attack)) return k;
  return -1;
}

void apply_attack_to_hero(std::int32_t user, std::int32_t target, std::int32_t attack, std::int32_t target_count) {
  if (!occupied(target)) return;
  HeroState& hero = party()[target];
  BattleSlot att, tgt;
  fill_attacker(att, user);
  for (int i = 0; i < kStatCount; i++) tgt.cur_stat[i] = hero.stats.cur[i], tgt.max_stat[i] = hero.stats.max[i];
  hero_elemental_resists(tgt.elemental_resist, target);
  AttackData a;
  load_attack_data(a, attack);
  // Stats from 2 on may be raised for good below, by the amount they end above max; held at the
  // maximum, such an attack could add nothing.
  if (a.target_stat() > 1) a.allow_above_maximum() = true;
  a.values_a[2] = 3;  // aim math 3: always hits
  std::int32_t amount = 0, stat = 0;
  // The outcome is read back from tgt; the hero's own stats change only in the steps below.
  inflict(amount, stat, 0, 1, att, tgt, a, target_count);
  int copied = kStatCount;
  // With the bit clear, changes to stats 2 and up become permanent through the base, and only HP
  // and MP are copied as current values. With it set, all current stats are copied and the base
  // stays.
  if (!read_general_bitset(31)) {
    // A base of 20 under a max of 25 whose copy ends at 28 becomes 20 + 28 - 25 = 23. This must
    // read max before it is recomputed below.
    for (int i = 2; i < kStatCount; i++)
      hero.stats.base[i] = saturate_int32(std::int64_t(hero.stats.base[i]) + tgt.cur_stat[i] - hero.stats.max[i]);
    recompute_hero_max_stats(target);
    for (int i = 2; i < kStatCount; i++) hero.stats.cur[i] = hero.stats.max[i];
    copied = 2;
  }
  for (int i = 0; i < copied; i++) {
    // A cap of 0 or less means no cap.
    const std::int32_t cap = gen()[65 + i];
    hero.stats.cur[i] = cap > 0 ? std::min(tgt.cur_stat[i], cap) : tgt.cur_stat[i];
  }
  // The attack stores the sound number plus 1, with 0 for none.
  if (a.sound_effect() > 0) play_sound_effect(a.sound_effect() - 1, 0, 1.0f);
}

bool use_attack_on_party(std::int32_t attack, std::int32_t target, std::int32_t user, bool all_targets) {
  bool used = false;
  if (!all_targets) {
    if (target >= 0 && target <= 40 && valid_outside_battle_target(user, target, attack)) {
      apply_attack_to_hero(user, target, attack, 1);
      used = true;
    }
  } else {
    std::array<bool, kActive> valid{};
    std::int32_t count = 0;
    // All targets are counted before the first is hit, since each application needs the final
    // count.
    for (std::int32_t k = 0; k < kActive; k++) count += valid[k] = valid_outside_battle_target(user, k, attack);
    for (std::int32_t k = 0; k < kActive; k++)
      if (valid[k]) apply_attack_to_hero(user, k, attack, count);
    used = count > 0;
  }
  // These updates run even when no hero was a valid target.
  play_state().check_party_death = true;
  evaluate_hero_tags();
  evaluate_item_tags();
  refresh_tag_dependents(-1);
  return used;
}

std::int32_t next_party_hero(std::int32_t slot, std::int32_t direction) {
  if (direction != -1 && direction != 1) return slot;
  bool any = false;
  for (std::int32_t k = 0; k < kActive; k++) any = any || occupied(k);
  // Without this test the loop below would never end in a party with no active hero.
  if (!any) return slot;
  std::int32_t at = slot;
  do wrap_step(at, 0, kActive - 1, direction);
  while (!occupied(at));
  return at;
}
