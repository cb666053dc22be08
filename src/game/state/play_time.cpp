/*
 * Keeps play time in four consecutive general words and turns days, hours and minutes into text.
 * An update reads the words, adds at most one second when the graphics timer has moved on, carries
 * upward and writes all four back. The last counted second is held in this module and not in those
 * words, so it has a reset of its own.
 */
#include "game/state/play_time.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/keepalive.h"
#include "gamedata/names.h"
#include "gamedata/session.h"
#include "graphics/pages/timing.h"

namespace {

constexpr std::int32_t kDaysWord = 51;  // then hours, minutes, seconds
constexpr std::int64_t kMostDays = 32767;

std::int64_t g_last_second = 0;

struct Unit {
  std::int32_t singular_text;
  const char* singular;
  const char* plural;
};
constexpr Unit kUnits[] = {{154, "day", "days"}, {156, "hour", "hours"}, {158, "minute", "minutes"}};

}  // namespace

std::string playtime_text(std::int32_t days, std::int32_t hours, std::int32_t minutes) {
  const std::int32_t amounts[] = {days, hours, minutes};
  std::string text;
  for (int i = 0; i < 3; ++i) {
    if (amounts[i] <= 0) continue;
    const Unit& u = kUnits[i];
    // The plural is the text after the singular, 154 and 155 for days. With the default words, 1
    // day, 0 hours and 5 minutes give "1 day 5 minutes " with the blank at the end.
    const std::string word = amounts[i] == 1 ? short_name_from_table(u.singular_text, u.singular, 10)
                                             : short_name_from_table(u.singular_text + 1, u.plural, 10);
    text += std::to_string(amounts[i]) + " " + word + " ";
  }
  return text;
}

// The carries are taken by division in 64 bits: a save may hold any 32-bit
// count, and carrying a minute at a time would take millions of rounds (and
// as many keep-alive writes) for one call.
void update_playtime() {
  BoundedArray<std::int32_t>& g = gen();
  if (!g.holds(kDaysWord + 3)) return;
  const std::int64_t now = static_cast<std::int64_t>(std::floor(gfx_timer()));
  std::int64_t seconds = g[kDaysWord + 3];
  // A jump from second 10 to 15 still adds only 1. After a fall of an hour or less nothing counts
  // until the timer passes the last second again; a larger fall counts one and starts from the new
  // time.
  if (now >= g_last_second + 1 || now < g_last_second - 3600) {
    seconds += 1;
    g_last_second = now;
  }
  std::int64_t minutes = g[kDaysWord + 2];
  std::int64_t hours = g[kDaysWord + 1];
  std::int64_t days = g[kDaysWord];
  if (seconds > 59) {
    // A stored 3725 seconds becomes 62 minutes and 5 seconds, and the next step makes that 1 hour
    // and 2 minutes.
    minutes += seconds / 60;
    seconds %= 60;
  }
  if (minutes > 59) {
    hours += minutes / 60;
    minutes %= 60;
    write_keepalive();
  }
  if (hours > 23) {
    // At the cap the hours still wrap, so further days are dropped.
    if (days < kMostDays) days = std::min(kMostDays, days + hours / 24);
    hours %= 24;
  }
  g[kDaysWord] = static_cast<std::int32_t>(days);
  g[kDaysWord + 1] = static_cast<std::int32_t>(hours);
  g[kDaysWord + 2] = static_cast<std::int32_t>(minutes);
  g[kDaysWord + 3] = static_cast<std::int32_t>(seconds);
}

void reset_play_time_state() { g_last_second = 0; }
