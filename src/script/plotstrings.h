// The 100 script strings that scripts share, and the shown value the game
// screen draws on its bottom line.
#pragma once

#include <cstdint>
#include <string>

constexpr std::int32_t kLastPlotString = 99;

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
std::string& shown_value();

// Every string empty, colour -1, at (0, 0), no bits; the shown value empty.
void reset_plotstrings();
