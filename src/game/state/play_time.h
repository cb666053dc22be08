// The play-time clock (general words 51-54: days, hours, minutes, seconds)
// and play time as the save menus and previews show it.
#pragma once

#include <cstdint>
#include <string>

// Each of days, hours and minutes above 0 as the number, a blank, its unit
// word (global texts 154-159, the singular for exactly 1) and a blank;
// "" when all are 0.
std::string playtime_text(std::int32_t days, std::int32_t hours, std::int32_t minutes);

// Counts one second of play when the library's clock has moved to a later
// second since the last one counted (or back by more than an hour), then
// carries into minutes, hours and days (at most 32767). Every loop that
// lets play time run calls it once a tick, so time without calls is not made
// up. The keep-alive mark is written when an hour is carried.
void update_playtime();

// Forgets the last second counted (with the game floor's reset).
void reset_play_time_state();
