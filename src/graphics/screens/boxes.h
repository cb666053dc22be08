// Boxes in the game's box styles, and the centred box of wrapped text that
// popups and the error screens draw.
#pragma once

#include <cstdint>
#include <string>

// A box in box style `boxstyle` (0 to 14) on a page; x and y may carry
// relative-position codes. An unknown style is an error screen and nothing
// is drawn. no_border gives the plain edge instead of the style's border.
void edgeboxstyle(std::int32_t x, std::int32_t y, std::int32_t wide, std::int32_t high, std::int32_t boxstyle,
                  std::int32_t page, bool translucent = false, bool no_border = false);
// A box of a background and an edge colour; wide and high, then x and y,
// are resolved against the page. translucent fills it fuzzy. border is a
// box style whose border is drawn, or negative for the plain edge.
void edgebox(std::int32_t x, std::int32_t y, std::int32_t wide, std::int32_t high, std::int32_t background,
             std::int32_t edge, std::int32_t page, bool translucent, std::int32_t border);
// The border sprite of a box style less one (-1 the plain edge); negative
// values unchanged; a style beyond the table logs a line and gives 0.
std::int32_t check_box_border(std::int32_t boxstyle);

// Text wrapped at wrap_width (-1: the page width less 20, at most 450) in a
// box of style 2, horizontally centred on the page, its top at
// relative-position y but at least 6. colour -1 is the UI text colour.
// centre_lines centres each line, else the lines share a left edge.
// Returns the y just below the box.
std::int32_t centered_message_box(const std::string& text, std::int32_t colour, std::int32_t page, std::int32_t y,
                                  std::int32_t wrap_width, bool centre_lines, bool borderless, std::int32_t font);

// Fills the box slot of the graphics library's hooks.
void install_box_hooks();
