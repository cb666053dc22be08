/*
 * Turns the costs of one attack into a single line of text. hero_stat_text takes the focus, MP and
 * level MP from a party slot and hands them to attack_cost_text, which gathers the parts in the
 * order items, money, HP, MP, level MP and joins them. A negative cost is a gain, shown as its
 * magnitude behind a "+".
 */
#include "menus/cost_texts.h"

#include <cstdlib>
#include <vector>

#include "game/battle_math/focus_cost.h"
#include "game/game_state.h"
#include "gamedata/attacks.h"
#include "gamedata/items.h"
#include "gamedata/names.h"
#include "menus/captions.h"

namespace {

constexpr std::int32_t kLevelMpText = 160;
constexpr std::int32_t kFocus = 10;

// "+" in front of what the attack gives rather than takes.
std::string signed_part(std::int64_t n, const std::string& body) { return (n < 0 ? "+" : "") + body; }
std::string magnitude(std::int64_t n) { return std::to_string(std::llabs(n)); }

}  // namespace

std::string attack_cost_text(const AttackData& attack, std::int32_t focus, std::int32_t mp, std::int32_t max_mp,
                             std::int32_t list_kind, std::int32_t level, std::int32_t level_mp) {
  std::vector<std::string> parts;
  for (int k = 0; k < 3; k++) {
    const std::int64_t count = attack.item_cost_count(k);
    // The item is stored one above its index, so 0 means no item; a stored 5 reads the name of
    // item 4.
    if (attack.item_cost_item(k) > 0 && count != 0)
      parts.push_back(signed_part(count, read_item_name(attack.item_cost_item(k) - 1) + "\x01" + magnitude(count)));
  }
  if (attack.money_cost() != 0)
    parts.push_back(signed_part(attack.money_cost(), format_money(magnitude(attack.money_cost()))));
  std::vector<std::string> stat_names;
  get_stat_names(stat_names);
  // Makes entries 0 and 1 exist even when fewer names came back, as both are indexed below.
  stat_names.resize(2);
  if (attack.hp_cost() != 0)
    parts.push_back(signed_part(attack.hp_cost(), magnitude(attack.hp_cost()) + " " + stat_names[0]));
  if (attack.mp_cost() != 0) {
    // Focus comes first, so sign and number are those of the reduced cost.
    const std::int32_t c = focuscost(attack.mp_cost(), focus);
    parts.push_back(signed_part(c, magnitude(c) + " " + stat_names[1] + " " + std::to_string(mp) + "/" +
                                       std::to_string(max_mp)));
  }
  // level counts from 0 but is shown from 1; the sum is made in 64 bits so that the largest level
  // cannot overflow.
  if (list_kind == 1 && level >= 0)
    parts.push_back(global_text_or(kLevelMpText, "Level MP", 20) + " " + std::to_string(std::int64_t(level) + 1) +
                    ": " + std::to_string(level_mp));
  std::string text;
  for (const std::string& p : parts) text += (text.empty() ? "" : " ") + p;
  return text;
}

std::string hero_stat_text(const AttackData& attack, std::int32_t party_slot, std::int32_t list_kind,
                           std::int32_t level) {
  if (party_slot < 0 || party_slot > 40) return "";
  const HeroState& hero = party()[party_slot];
  std::int32_t level_mp = 0;
  if (list_kind == 1 && level >= 0 && level < std::int32_t(hero.level_mp.size())) level_mp = hero.level_mp[level];
  return attack_cost_text(attack, hero.stats.cur[kFocus], hero.stats.cur[1], hero.stats.max[1], list_kind, level,
                          level_mp);
}
