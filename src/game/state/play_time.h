// Play time as the save menus and previews show it.
#pragma once

#include <cstdint>
#include <string>

// Each of days, hours and minutes above 0 as the number, a blank, its unit
// word (global texts 154-159, the singular for exactly 1) and a blank;
// "" when all are 0.
std::string playtime_text(std::int32_t days, std::int32_t hours, std::int32_t minutes);
