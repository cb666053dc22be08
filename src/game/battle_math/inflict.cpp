/*
 * Resolves one attack by one battle slot on another. inflict notes the attempt on the attacker,
 * picks the stat to change, asks aim_hits and status_fails whether the attack lands, builds a raw
 * amount from attack_value and defence_value, scales it by the elements and applies it to the
 * target, and to the attacker when the attack absorbs. A positive amount lowers the stat, a
 * negative one raises it. Both slots are changed in place and random numbers are drawn along the
 * way, so moving a step can change results.
 */
#include "game/battle_math/inflict.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/debuglog.h"
#include "core/numeric.h"
#include "core/random.h"
#include "gamedata/attacks.h"
#include "gamedata/general.h"
#include "gamedata/session.h"
#include "graphics/draw/uicolors.h"
#include "slices/slice.h"

namespace {

// Indices into cur_stat and max_stat. The four registers from kPoison up count as unaffected when
// they stand at their maximum.
constexpr int kHp = 0, kMp = 1, kAtk = 2, kAim = 3, kDef = 4, kDodge = 5, kMagic = 6, kWill = 7;
constexpr int kPoison = 12, kRegen = 13, kStun = 14, kMute = 15;
constexpr double kTiny = 0.000005;

// Rounded (halves to even) and limited to lo..hi; not a number gives 0.
std::int64_t round_within(double v, std::int64_t lo, std::int64_t hi) {
  if (std::isnan(v)) return 0;
  // The limits are tested before the cast, since converting a double outside the integer's range
  // is undefined.
  if (v <= double(lo)) return lo;
  if (v >= double(hi)) return hi;
  return static_cast<std::int64_t>(std::nearbyint(v));
}
std::int64_t round_int32(double v) { return round_within(v, INT32_MIN, INT32_MAX); }
std::int32_t to_stat(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -32768, 32767)); }

bool valid_slot(std::int32_t n) { return n >= 0 && n < kBattleSlotCount; }

std::int32_t gen_word(std::int32_t n) { return gen()[n]; }

void place_harm_text(BattleSlot& slot) {
  slot.harm_ticks = gen_word(186);
  slot.harm_x = slot.harm_y = 0;
  // The text is centred on the sprite: position 100 with width 32 gives 116. Without a sprite it
  // stays at 0, 0.
  if (slot.sprite) {
    slot.harm_x = saturate_int32(round_int32(slot.sprite->ScreenPos.x + slot.sprite->Size.x * 0.5));
    slot.harm_y = saturate_int32(round_int32(slot.sprite->ScreenPos.y + slot.sprite->Size.y * 0.5));
  }
}

bool aim_hits(const BattleSlot& att, const BattleSlot& tgt, const AttackData& attack, std::int32_t target_count) {
  const std::int32_t aim = attack.aim_math();
  std::int32_t a = att.cur_stat[kAim], d = tgt.cur_stat[kDodge];
  double dodge_mult = 0.25, acc_mult = 1.0;
  if (aim == 1) dodge_mult = 0.5;
  if (aim == 2) dodge_mult = 1.0;
  // These modes set magic against will instead of aim against dodge.
  if (aim == 4 || aim == 7 || aim == 8) {
    a = att.cur_stat[kMagic];
    d = tgt.cur_stat[kWill];
    dodge_mult = aim == 4 ? 1.25 : 0.25;
  }
  if (aim >= 9) {
    dodge_mult = attack.dog_multiplier();
    acc_mult = attack.acc_multiplier();
    const std::int32_t acc = attack.base_acc_stat;
    // -1 stands for a constant 1, 0-11 for the attacker's current stats, 256-267 for the target's
    // and 512-523 for the attacker's maximums. Any other code is logged and leaves the aim stat in
    // place.
    if (acc == -1) a = 1;
    else if (acc >= 0 && acc <= 11) a = att.cur_stat[acc];
    else if (acc >= 256 && acc <= 267) a = tgt.cur_stat[acc - 256];
    else if (acc >= 512 && acc <= 523) {
      a = att.max_stat[acc - 512];
      acc_mult /= target_count;
    } else
      debug("Invalid Base ACC stat");
    const std::int32_t dog = attack.base_dog_stat;
    if (dog == -1) d = 1;
    else if (dog >= 0 && dog <= 11) d = att.cur_stat[dog];
    else if (dog >= 256 && dog <= 267) d = tgt.cur_stat[dog - 256];
    else
      debug("Invalid Base DOG stat");
  }
  // Both rolls are made even for modes that ignore them; moving them into the default case would
  // change which random numbers the later steps get.
  const std::int32_t ar = random_around(a, 75);
  const std::int32_t dr = random_around(saturate_int32(round_int32(d * dodge_mult)), 75);
  const double bonus = attack.hit_chance_bonus();
  switch (aim) {
    case 3: return true;
    case 5:
    // A percentage chance: a of 50 against d of 20 gives 80 * 50 / 100 = 40. dodge_mult plays no
    // part here.
    case 7: return random_int_below(100) < (100.0 - d) * a / 100.0;
    case 6:
    case 8: return random_int_below(100) < a;
    case 9: {
      const std::int32_t dodge = random_around(saturate_int32(round_int32(d * dodge_mult)), 75);
      return dodge <= random_around(saturate_int32(round_int32(a * acc_mult + bonus)), 75);
    }
    // Here the bonus is added to the finished percentage, while mode 12 adds it to the accuracy
    // before dodge is taken off. With scaled accuracy 50, scaled dodge 20 and bonus 10, this gives
    // 50 and mode 12 gives 48.
    case 10: return random_int_below(100) < (100.0 - d * dodge_mult) * acc_mult * a / 100.0 + bonus;
    // Equal sides give erf(0) = 0, an even chance.
    case 11: return random_unit() < (std::erf(a * acc_mult + bonus - d * dodge_mult) + 1) * 0.5;
    case 12: return random_int_below(100) < (100.0 - d * dodge_mult) * (bonus + a * acc_mult) / 100.0;
    // A tie goes to the attacker.
    default: return dr <= ar;
  }
}

bool status_fails(const BattleSlot& tgt, const AttackData& attack) {
  const auto& c = tgt.cur_stat;
  const auto& m = tgt.max_stat;
  // Poison and regen count only below their maximum, stun and mute when they differ from it either
  // way.
  return (attack.fail_if_poisoned() && c[kPoison] < m[kPoison]) ||
         (attack.fail_if_regenerating() && c[kRegen] < m[kRegen]) ||
         (attack.fail_if_stunned() && c[kStun] != m[kStun]) || (attack.fail_if_muted() && c[kMute] != m[kMute]);
}

double attack_value(const BattleSlot& att, const BattleSlot& tgt, const AttackData& attack, std::int32_t target_count) {
  const std::int32_t b = attack.base_attack_stat();
  if (b == 0) return att.cur_stat[kAtk];
  if (b == 1) return att.cur_stat[kMagic];
  if (b == 2) return att.cur_stat[kHp];
  if (b == 3) return double(att.max_stat[kHp]) - att.cur_stat[kHp];
  if (b == 4) return random_int_below(1000);
  if (b == 5) return 100;
  // Each range of twelve codes maps onto stats 0-11 by subtracting its start: code 8 is stat 2,
  // attack.
  if (b >= 6 && b <= 17) return att.cur_stat[b - 6];
  if (b == 18) return att.last_damage_dealt;
  if (b == 19) return att.last_damage_taken;
  if (b == 20) return tgt.last_damage_taken;
  if (b == 21) return att.last_cure_taken;
  if (b == 22) return tgt.last_cure_taken;
  if (b >= 23 && b <= 34) return tgt.cur_stat[b - 23];
  if (b >= 35 && b <= 46) return att.max_stat[b - 35];
  if (b >= 47 && b <= 58) return tgt.max_stat[b - 47];
  if (b == 59) return double(target_count) * 100;
  if (b == 60) return double(att.max_stat[kMp]) - att.cur_stat[kMp];
  if (b == 61) return double(tgt.max_stat[kMp]) - tgt.cur_stat[kMp];
  if (b == 62) return double(tgt.max_stat[kHp]) - tgt.cur_stat[kHp];
  debug("Unknown base stat " + std::to_string(b) + " for attack " + std::to_string(attack.id));
  return att.cur_stat[kAtk];
}

double defence_value(const BattleSlot& tgt, const AttackData& attack) {
  const std::int32_t b = attack.base_defense_stat();
  if (b >= 1 && b <= 16) return tgt.cur_stat[b - 1];
  // A code outside 1-16 follows the attack's base: will against a magic attack (code 1), otherwise
  // defence.
  return attack.base_attack_stat() == 1 ? tgt.cur_stat[kWill] : tgt.cur_stat[kDef];
}

// The multipliers of each damage math; 4 never gets here.
void damage_multipliers(const AttackData& attack, double& a, double& d) {
  // With attack 50 and defence 20, math 0 gives 50 - 10 = 40 and math 2 gives 65 - 20 = 45. Maths
  // 5 and 6 take the default and a raw amount of 0, because inflict works theirs out from the stat
  // itself.
  switch (attack.damage_math()) {
    case 0: a = 1.0, d = 0.5; return;
    case 1: a = 0.8, d = 0.1; return;
    case 2: a = 1.3, d = 1.0; return;
    case 3: a = 1.0, d = 0; return;
    case 7: a = attack.attack_multiplier(), d = attack.defense_multiplier(); return;
    default: a = d = 0; return;
  }
}

// -1 nothing holds; else the result of the failed condition.
std::int32_t element_condition(float m, const ElementalFailCondition& cond) {
  // The low four bits choose the comparison and the higher ones modify it: 0x23 is "less than"
  // with a miss as its result, so 0.2 against an amount of 0.5 gives kInflictMiss.
  const std::int32_t kind = cond.kind & 15;
  double v = (cond.kind & 0x10) ? std::fabs(m) : m;
  if (cond.kind & 0x40) v *= random_unit();
  if ((kind == 3 || kind == 4) && read_general_bitset(25)) v = std::fabs(v);
  const double t = cond.amount;
  // kTiny absorbs float error: at near equality the strict kinds 3 and 5 don't hold, while 4 and 6
  // do.
  const bool holds = (kind == 3 && v < t - kTiny) || (kind == 4 && v <= t + kTiny) ||
                     (kind == 5 && v > t + kTiny) || (kind == 6 && v >= t - kTiny);
  if (!holds) return -1;
  return (cond.kind & 0x20) ? kInflictMiss : kInflictFail;
}

// Comes after the amount is applied, so a cure flag refills its register even if this same attack
// has just lowered it.
std::int32_t finish(std::int32_t attacker, BattleSlot& att, BattleSlot& tgt, const AttackData& attack) {
  tgt.last_attacker = attacker;
  if (attack.show_attack_name()) tgt.harm_text += (tgt.harm_text.empty() ? "" : " ") + attack.name;
  if (attack.cure_poison()) tgt.cur_stat[kPoison] = tgt.max_stat[kPoison];
  if (attack.cure_regen()) tgt.cur_stat[kRegen] = tgt.max_stat[kRegen];
  if (attack.cure_stun()) tgt.cur_stat[kStun] = tgt.max_stat[kStun];
  if (attack.cure_mute()) tgt.cur_stat[kMute] = tgt.max_stat[kMute];
  att.last_hit = true;
  return kInflictHit;
}

// s must be kPoison or kRegen. What exceeds the maximum is taken from the opposite register:
// poison 130 of 100 with regen 100 becomes poison 100 and regen 70.
void overflow_register(BattleSlot& slot, int s) {
  const std::int64_t k = std::int64_t(slot.cur_stat[s]) - slot.max_stat[s];
  if (k <= 0) return;
  const int other = s == kPoison ? kRegen : kPoison;
  slot.cur_stat[other] = to_stat(slot.cur_stat[other] - k);
  slot.cur_stat[s] = slot.max_stat[s];
}

}  // namespace

// A positive change lowers the value: 10 less 2.5 is 7.5, which rounds to 8.
std::int32_t stat_after_change(double value, double change) {
  if (std::isnan(change)) change = 0;
  return to_stat(round_within(value - change, -32768, 32767));
}

// Slots 0-3 are heroes and 4-11 enemies; flag matters only for class 9.
bool target_class_includes_slot(std::int32_t slot, const AttackData& attack, bool flag) {
  const bool hero = slot >= 0 && slot <= 3, enemy = slot >= 4 && slot <= 11;
  switch (attack.target_class) {
    case 4:
    case 10: return hero;
    case 9: return flag && hero;
    case 14: return true;
    case 15:
    case 16: return enemy;
    default: return false;
  }
}

// amount and stat are set on every path. A miss or failure leaves the stats of both slots alone,
// but the attacker's bookkeeping and the target's cleared harm text remain.
std::int32_t inflict(std::int32_t& amount, std::int32_t& stat, std::int32_t attacker, std::int32_t target,
                     BattleSlot& att, BattleSlot& tgt, const AttackData& attack, std::int32_t target_count) {
  amount = 0;
  stat = 0;
  // aim_hits and the split among targets divide by this.
  target_count = std::max(target_count, 1);
  // 1. The attacker's bookkeeping.
  att.last_hit = false;
  if (valid_slot(target)) att.attacked[target] = true;
  if (attack.store_target()) {
    if (valid_slot(target)) att.stored_targets[target] = true;
    att.stored_target_side = target_class_includes_slot(attacker, attack, false);
  }
  // Comes after the storing, so an attack with both flags ends with no stored target.
  if (attack.delete_stored_targets()) {
    att.stored_targets.fill(false);
    att.stored_target_side = false;
  }
  // This math skips the hit and status tests, so it can't miss; amount stays 0 and the target's
  // earlier harm text is kept.
  if (attack.damage_math() == 4) return finish(attacker, att, tgt, attack);
  // 3. The harm text starts over.
  tgt.harm_text.clear();
  tgt.harm_colour = uilook_at(38);
  place_harm_text(tgt);
  // 4. The stat hit.
  int s = std::clamp(attack.target_stat(), 0, kBattleStatCount - 1);
  bool register_rule = s >= kPoison;
  if (attack.damage_mp() && s == kHp) {
    s = kMp;
    register_rule = false;
  }
  stat = s;
  if (!aim_hits(att, tgt, attack, target_count)) return kInflictMiss;
  if (status_fails(tgt, attack)) return kInflictFail;
  // 7-8. The raw amount.
  double a = 0, d = 0;
  damage_multipliers(attack, a, d);
  double raw = attack_value(att, tgt, attack, target_count) * a - defence_value(tgt, attack) * d;
  // 9. Elements.
  bool immune = false, absorbs = false;
  const std::int32_t elements = std::clamp(gen_word(89), 0, 64);
  for (int e = 0; e < elements; e++) {
    const float m = tgt.elemental_resist[e];
    if (attack.element_flags[e]) {
      // Only the size of the resistance scales the amount; its sign is kept in absorbs. Raw 40 at
      // -1.5 becomes 60, absorbed. One negative element is enough, and a second doesn't cancel it.
      raw *= std::fabs(m);
      if (std::fabs(m) < kTiny) immune = true;
      else if (m < 0) absorbs = true;
    }
    // Checked for each element, whether or not the attack carries it; the first condition that
    // holds ends the attack.
    const std::int32_t failed = element_condition(m, attack.elemental_fail_conditions[e]);
    if (failed >= 0) return failed;
  }
  // 10. The final amount, in 64 bits.
  const double extra = attack.extra_damage_percent();
  std::int64_t h = round_int32((extra / 100 + 1) * raw);
  h = random_around(saturate_int32(h), attack.damage_randomness());
  if (attack.divide_among_targets()) h = round_int32(double(h) / target_count);
  // Without general bit 26 even an immune target takes at least 1, unless the attack allows zero.
  if (immune && read_general_bitset(26)) h = 0;
  else if (h <= 0) h = attack.allow_zero_damage() ? 0 : 1;
  std::int64_t before = tgt.cur_stat[s];
  const std::int64_t attacker_before = att.cur_stat[s];
  if (!attack.show_damage_only() && attack.reset_target_stat()) {
    tgt.cur_stat[s] = tgt.max_stat[s];
    // The change is measured from the refilled value, so the reset itself counts as neither damage
    // nor cure.
    before = tgt.max_stat[s];
  }
  const std::int32_t math = attack.damage_math();
  const bool percent_math = math == 5 || math == 6;
  auto cure_rule = [&] {
    if (attack.cure_instead_of_harm() && !tgt.harmed_by_cure) h = -h;
  };
  bool limits = true;
  if (attack.percentage_damage() && percent_math) {
    // Math 5 takes a share of the maximum, math 6 of the current value: with 200 and extra -75, h
    // is 200 - 150 = 50.
    const double x = math == 5 ? double(tgt.max_stat[s]) : double(before);
    h = round_int32(x + x * extra / 100);
    if (h < 0) debug("inflict: negative h!");
    cure_rule();
  } else {
    if (h < 0) debug("inflict: negative h!");
    if (absorbs) h = -h;
    else cure_rule();
    if (percent_math) {
      const std::int64_t cur = tgt.cur_stat[s], max = tgt.max_stat[s];
      // Here the percentage is what the stat ends at, not what it loses. With 80 of 200 and extra
      // -75, math 5 gives -120 + 150 = 30, leaving 50, a quarter of the maximum; math 6 gives 60,
      // leaving 20, a quarter of the current value. This replaces the sign chosen above and skips
      // the limits.
      h = math == 5 ? round_int32(double(cur - max) - double(max * std::int64_t(extra)) / 100)
                    : round_int32(-double(cur * std::int64_t(extra)) / 100);
      limits = false;
    }
  }
  if (limits) {
    const std::int64_t cur = tgt.cur_stat[s], max = tgt.max_stat[s];
    if (attack.limit_to_stat()) {
      // Damage stops at what the stat holds and a cure at the room left below the maximum.
      if (h > 0) h = std::min(h, cur);
      else if (h < 0 && max >= cur) h = std::max(h, -(max - cur));
    }
    // Zero or below means no cap; otherwise it holds for damage and cures alike.
    const std::int32_t cap = gen_word(63);
    if (cap > 0) h = std::clamp<std::int64_t>(h, -std::int64_t(cap), cap);
  }
  amount = saturate_int32(h);
  // 11. Apply.
  if (!attack.show_damage_only()) {
    tgt.cur_stat[s] = to_stat(std::int64_t(tgt.cur_stat[s]) - h);
    if (attack.absorb_damage()) {
      const std::int64_t gain = round_int32(double(h) * attack.absorb_rate());
      att.cur_stat[s] = to_stat(att.cur_stat[s] + gain);
      if (!attack.hide_damage()) att.harm_text = (h > 0 ? "+" : "") + std::to_string(std::llabs(gain));
      att.harm_colour = uilook_at(40);
      place_harm_text(att);
    }
    // Has to come before the limiting to the maximum below, which would throw away the surplus.
    if (attack.register_overflow() && (s == kPoison || s == kRegen)) {
      overflow_register(att, s);
      overflow_register(tgt, s);
    }
    tgt.cur_stat[s] = std::max(tgt.cur_stat[s], 0);
    att.cur_stat[s] = std::max(att.cur_stat[s], 0);
    if (!(attack.allow_above_maximum() && !register_rule)) {
      // The ceiling is the larger of the maximum and the earlier value, so a stat already above
      // its maximum isn't pulled down: 120 of 100 cured by 10 stays 120.
      tgt.cur_stat[s] = to_stat(std::min<std::int64_t>(tgt.cur_stat[s], std::max<std::int64_t>(tgt.max_stat[s], before)));
      att.cur_stat[s] =
          to_stat(std::min<std::int64_t>(att.cur_stat[s], std::max<std::int64_t>(att.max_stat[s], attacker_before)));
    }
    // The records use the real change, not h: 40 damage to a stat of 10 records 10.
    const std::int64_t now = tgt.cur_stat[s];
    if (now < before) {
      if (valid_slot(attacker)) tgt.harmed_by[attacker] = true;
      tgt.last_harmed_by = attacker;
      tgt.last_damage_taken = saturate_int32(before - now);
      att.last_damage_dealt = tgt.last_damage_taken;
    } else if (now > before) {
      if (valid_slot(attacker)) tgt.cured_by[attacker] = true;
      tgt.last_cured_by = attacker;
      tgt.last_cure_taken = saturate_int32(now - before);
    }
  }
  // 12. The harm text.
  if (!attack.hide_damage()) {
    // Shows h itself, so the number can be larger than the change in the stat.
    tgt.harm_text = (h < 0 ? "+" : "") + std::to_string(std::llabs(h));
    if (h < 0) tgt.harm_colour = uilook_at(39);
    // The colour is stored one higher, 0 meaning none, and it replaces the cure colour too.
    if (attack.damage_colour() > 0) tgt.harm_colour = attack.damage_colour() - 1;
  }
  return finish(attacker, att, tgt, attack);
}
