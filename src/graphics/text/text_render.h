// Drawing texts laid out by text_layout: the two font layers line by line,
// so that every line's outline or shadow lies beneath the main glyphs of
// the lines around it, and the printing routines of the video pages with
// the current text colours.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/text/text_layout.h"

struct Frame;
struct Palette16;

// Carries out a line form: draws font layer `layer` (0 background, 1 main)
// onto dest when visible, else only moves the state on (dest may then be
// null).
void draw_line_fragment(Frame* dest, PrintState& state, std::int32_t layer, const std::string& line, bool visible);

// Walks a line form as draw_line_fragment does without drawing, up to the
// first visible character whose advance passes point_x: its index and x.
// The state is left where the walk ended.
struct LineHit {
  bool found = false;
  std::int32_t charnum = 0;
  std::int32_t x = 0;
};
LineHit find_line_hit(PrintState& state, const std::string& line, std::int32_t point_x);

// Rebuilds state.pal from a font's or markup palette (null: none).
void build_text_palette(PrintState& state, const Palette16* palette);

// Draws the first endchar characters of text at (xpos, ypos), wrapped at
// wide; positions and wide may carry relative-position codes.
void RENDER_TEXT(Frame* dest, PrintState& state, const std::string& text, std::int32_t endchar, std::int32_t xpos,
                 std::int32_t ypos, std::int32_t wide, bool withtags, bool withnewlines);

// The current text colours, which print_string and print_string_font use.
void textcolor(std::int32_t fg, std::int32_t bg);

// In the current text colours (an opaque background when it is not 0), not
// wrapped; an invalid font number silently gives font 0.
void print_string(const std::string& text, std::int32_t x, std::int32_t y, std::int32_t page, bool withtags = false,
                  std::int32_t font = 0);
// Colour -1: the current text colours; else that colour on background 0.
// Wrapped at wide, line feeds honoured.
void print_string_font(const std::string& text, std::int32_t x, std::int32_t y, std::int32_t colour,
                       std::int32_t page, std::int32_t wide, bool withtags, std::int32_t font);
// With highlight, a translucent box of UI colour 0 behind the text first.
void print_string_highlighted(const std::string& text, std::int32_t x, std::int32_t y, std::int32_t colour,
                              std::int32_t page, bool highlight, std::int32_t wide, bool withtags, std::int32_t font);
// In the edged game font (1), not wrapped; the current text colours become
// (colour, 0).
void print_text_at(const std::string& text, std::int32_t x, std::int32_t y, std::int32_t colour, std::int32_t page,
                   bool withtags, bool withnewlines);

// Empties the text colours.
void reset_text_render();
// Fills the default-graphics text colour slot and the library's text
// printing and measuring slots.
void install_text_hooks();
