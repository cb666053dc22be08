// Laying texts out in lines: the markup tags ("${K15}", "${F1}" ...), hidden
// spans, word wrapping and the typing cut at an end character. A line is
// laid out once into a compact line form (the visible characters as
// themselves, commands on bytes 15 to 18) that drawing and measuring then
// carry out without parsing the text again.
#pragma once

#include <cstdint>
#include <string>

struct Font;
struct Frame;
struct Palette16;

// The state of one text being laid out or drawn.
struct PrintState {
  Font* font = nullptr;
  std::int32_t fgcolor = 0;  // a master index; -1: colour 1 comes from a palette
  std::int32_t bgcolor = 0;
  bool opaque = false;  // the main layer fills each cell with bgcolor
  Font* initial_font = nullptr;
  std::int32_t left_margin = 0;  // added to the start of every wrapped line
  std::int32_t right_margin = 0;  // the wrap width
  std::int32_t x = 0, y = 0;  // y: the current line's bottom once it started
  std::int32_t start_x = 0;
  std::int32_t charnum = 0;  // the next character of the text
  Palette16* pal = nullptr;  // the print palette, owned
  std::int32_t initial_fgcolor = 0, initial_bgcolor = 0;
  bool initial_opaque = false;

  PrintState() = default;
  // A copy has a print palette of its own: drawing one line's main layer
  // from a copy must not see the colour changes of the next line.
  PrintState(const PrintState& other);
  PrintState& operator=(const PrintState& other);
  ~PrintState();
};

// Clears every field, releasing the print palette.
void init_print_state(PrintState& state);

// One markup tag: "${", one to four letters, a number without leading
// zeros, "}"; the letters are taken in upper case.
struct MarkupTag {
  std::string name;
  std::int32_t value = 0;
  std::size_t end = 0;  // the index after its "}"
};
// Whether a tag that parses starts at index at; its range is the caller's.
bool parse_markup_tag(const std::string& text, std::size_t at, MarkupTag& tag);

struct TextLayoutSize {
  std::int32_t w = 0;  // the widest line
  std::int32_t h = 0;  // the font's offset y plus every line's height
  std::int32_t endchar = 0;  // where layout stopped
  std::int32_t last_w = 0, last_h = 0;
  std::int32_t lines = 0;
  Font* final_font = nullptr;
};

// The commands of the line form: 15 field (16-bit) value (32-bit), 16
// palette (32-bit), 17 font (32-bit, -1 the initial font), 18; numbers
// little-endian.
enum LineCommand : std::uint8_t {
  LINE_SET_FIELD = 15,
  LINE_PALETTE = 16,
  LINE_FONT = 17,
  LINE_REBUILD_PALETTE = 18,
};
enum LineField : std::uint16_t {
  FIELD_FGCOLOR,
  FIELD_BGCOLOR,
  FIELD_OPAQUE,
  FIELD_LEFT_MARGIN,
  FIELD_RIGHT_MARGIN,
  FIELD_X,
  FIELD_CHARNUM,
};

// One line from state.charnum, as a line form that ends by moving the state
// to the next line's start x and first character. with_positions puts a
// charnum command after every tag, hidden span and reserved byte.
std::string lay_out_line(const std::string& text, std::int32_t endchar, const PrintState& state,
                         std::int32_t& line_width, std::int32_t& line_height, std::int32_t wide, bool withtags,
                         bool withnewlines, bool with_positions = false);

void layout_text(TextLayoutSize& size, const std::string& text, std::int32_t endchar, std::int32_t maxlines,
                 std::int32_t wide, Font* font, bool withtags, bool withnewlines);

// Reads the 32-bit value of a line-form command at line[at].
std::int32_t line_value(const std::string& line, std::size_t at);
