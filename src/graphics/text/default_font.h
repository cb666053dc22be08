// The engine's built-in 8x8 font bitmap, drawn by scripts/gen_default_font.py.
#pragma once

#include <cstdint>

// Copies the 1024 16-bit words of the built-in font bitmap into font (an
// ASCII font: type word 0, glyphs for codes 32 to 126).
void get_default_font(std::int32_t* font);
