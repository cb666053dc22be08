// The 100 script strings that scripts share, and the shown value the game
// screen draws on its bottom line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::int32_t kLastPlotString = 99;
// The longest text a script string holds: doubling a string in a loop
// would otherwise take all memory long before the stuck-script check.
constexpr std::size_t kMaxPlotStringLength = std::size_t{1} << 20;

struct PlotString {
  std::string text;
  std::int32_t x = 0;
  std::int32_t y = 0;
  // 0-255 a master palette index, -1 the UI text colour.
  std::int32_t colour = -1;
  std::int32_t background = 0;
  // Bit 0 visible, bit 1 the plain font layer; bits 2-15 the game's own.
  std::int32_t bits = 0;
};

// Ids 0 to 99; any other id gives a spare record no script reaches.
PlotString& plotstring(std::int32_t id);
// Whether a text of that length fits a script string; when not, reported at
// level 5 for the running command, whose string stays as it was.
bool plotstring_fits(std::size_t length);
std::string& shown_value();

// Every string empty, colour -1, at (0, 0), no bits; the shown value empty.
void reset_plotstrings();
