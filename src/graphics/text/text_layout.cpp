/*
 * Turns a text into line forms, one wrapped line at a time. lay_out_line reads from state.charnum
 * with a cursor of its own for font, colours and margins, which parse_markup_tag and apply_tag
 * change, and leaves the caller's state as it was. The line form carries those changes and ends
 * with the next line's start, so the state moves on only when draw_line_fragment carries the line
 * out. A loop over lines must therefore alternate the two, as layout_text does to add up heights
 * and find the widest line.
 */
#include "graphics/text/text_layout.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "core/numeric.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/palette.h"
#include "graphics/text/fonts.h"
#include "graphics/text/text_render.h"

namespace {

// Low byte first: 300 goes out as 44, 1, 0, 0, and -1 as four bytes of 255. line_value puts them
// together again.
void put_value(std::string& out, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; i++) out += char((u >> (8 * i)) & 255);
}

void put_field(std::string& out, LineField field, std::int32_t value) {
  out += char(LINE_SET_FIELD);
  out += char(field & 255);
  out += char(field >> 8);
  put_value(out, value);
}

void put_command(std::string& out, LineCommand cmd, std::int32_t value) {
  out += char(cmd);
  put_value(out, value);
}

std::int32_t wrap_width(std::int32_t right_margin) { return right_margin == INT_MAX ? 999999 : right_margin; }

}  // namespace

// Needs at <= text.size(), as compare throws beyond it. For "${K15}" at 0 the brace is found at 5,
// the name is K, two digits remain and end is 6. The search for the brace starts at at + 4 because
// a valid tag has at least one letter and one digit before it. After a false return, tag may be
// partly filled.
bool parse_markup_tag(const std::string& text, std::size_t at, MarkupTag& tag) {
  if (text.compare(at, 2, "${") != 0) return false;
  std::size_t close = at + 4 <= text.size() ? text.find('}', at + 4) : std::string::npos;
  if (close == std::string::npos) return false;
  std::size_t i = at + 2;
  tag.name.clear();
  while (i < close && std::isalpha(static_cast<unsigned char>(text[i]))) tag.name += char(std::toupper(text[i++]));
  if (tag.name.empty() || tag.name.size() > 4) return false;
  bool negative = i < close && text[i] == '-';
  if (negative) i++;
  std::size_t digits = close - i;
  // Ten digits fit easily in the 64-bit v, so the 32-bit range can be checked once after the loop.
  // A lone 0 passes, while 015 does not.
  if (digits == 0 || digits > 10 || (text[i] == '0' && digits > 1)) return false;
  std::int64_t v = 0;
  for (; i < close; i++) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    v = v * 10 + (text[i] - '0');
  }
  if (negative) v = -v;
  if (v < INT_MIN || v > INT_MAX) return false;
  tag.value = std::int32_t(v);
  tag.end = close + 1;
  return true;
}

namespace {

// The pen and settings of one line as the tags change them.
struct LineCursor {
  Font* font;
  std::int32_t fg, bg;
  bool opaque;
  // Both are distances from the state's start_x, not page positions.
  std::int32_t left_margin, right_margin;
  std::int32_t line_h;
};

// Applies a valid tag to the cursor, writing its commands; false for a tag
// the markup does not know or a value out of its range.
bool apply_tag(const MarkupTag& tag, const PrintState& state, std::int32_t wide, LineCursor& cur, std::string& out) {
  // Each case checks its value before it touches the cursor or out, so a refused tag leaves no
  // trace and lay_out_line can show it as ordinary text.
  std::int32_t n = tag.value;
  if (tag.name == "F") {
    if (n != -1 && !font_loaded(n)) return false;
    cur.font = n == -1 ? state.initial_font : get_font(n, false);
    // The line grows to the tallest font met on it; a smaller font does not lower it again.
    if (cur.font) cur.line_h = std::max(cur.line_h, cur.font->line_h);
    put_command(out, LINE_FONT, n);
  } else if (tag.name == "K") {
    if (n > 255) return false;
    cur.fg = n < 0 ? state.initial_fgcolor : n;
    put_field(out, FIELD_FGCOLOR, cur.fg);
    // The field command changes only the number in the state. The colour reaches the print palette
    // when it is rebuilt, so this must follow the field.
    out += char(LINE_REBUILD_PALETTE);
  } else if (tag.name == "KB") {
    if (n > 255) return false;
    cur.bg = n < 0 ? state.initial_bgcolor : n;
    // Any background given by number, 0 included, turns the filled cells on; a negative value
    // brings back both the initial colour and the initial setting.
    cur.opaque = n < 0 ? state.initial_opaque : true;
    put_field(out, FIELD_BGCOLOR, cur.bg);
    put_field(out, FIELD_OPAQUE, cur.opaque ? 1 : 0);
    out += char(LINE_REBUILD_PALETTE);
  } else if (tag.name == "KP") {
    if (n < 0 || n > graphics_hooks().highest_sprite_palette()) return false;
    put_command(out, LINE_PALETTE, n);
  } else if (tag.name == "LM") {
    cur.left_margin = n;
    put_field(out, FIELD_LEFT_MARGIN, n);
  } else if (tag.name == "RM") {
    // The tag counts from the right edge: with wide 320, "${RM20}" leaves a wrap width of 300.
    cur.right_margin = wide - n;
    put_field(out, FIELD_RIGHT_MARGIN, cur.right_margin);
  } else {
    return false;
  }
  return true;
}

}  // namespace

// The default member initializers have run by now, so pal is null and the assignment finds no old
// palette to release.
PrintState::PrintState(const PrintState& other) { *this = other; }

PrintState& PrintState::operator=(const PrintState& other) {
  if (this == &other) return *this;
  // Kept aside until the other palette has been duplicated, then released. Copying the pointer
  // instead would make two destructors unload the same palette.
  Palette16* mine = pal;
  font = other.font;
  fgcolor = other.fgcolor;
  bgcolor = other.bgcolor;
  opaque = other.opaque;
  initial_font = other.initial_font;
  left_margin = other.left_margin;
  right_margin = other.right_margin;
  x = other.x;
  y = other.y;
  start_x = other.start_x;
  charnum = other.charnum;
  initial_fgcolor = other.initial_fgcolor;
  initial_bgcolor = other.initial_bgcolor;
  initial_opaque = other.initial_opaque;
  pal = other.pal ? palette16_duplicate(other.pal) : nullptr;
  palette16_unload(&mine);
  return *this;
}

PrintState::~PrintState() { palette16_unload(&pal); }

void init_print_state(PrintState& state) { state = PrintState{}; }

// Needs four bytes from at on. The cast to unsigned char keeps bytes above 127 from being
// sign-extended over the higher ones.
std::int32_t line_value(const std::string& line, std::size_t at) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; i++) u |= std::uint32_t(static_cast<unsigned char>(line[at + i])) << (8 * i);
  return static_cast<std::int32_t>(u);
}

std::string lay_out_line(const std::string& text, std::int32_t endchar, const PrintState& state,
                         std::int32_t& line_width, std::int32_t& line_height, std::int32_t wide, bool withtags,
                         bool withnewlines, bool with_positions) {
  const auto len = std::int32_t(text.size());
  LineCursor cur{state.font, state.fgcolor, state.bgcolor, state.opaque, state.left_margin,
                 wrap_width(state.right_margin), state.font ? state.font->line_h : 0};
  std::string out;
  std::int32_t x = state.x;
  std::int32_t i = state.charnum;
  std::int32_t shown = 0;  // visible characters on the line so far
  // The last space met, to break at.
  bool have_space = false;
  std::size_t space_len = 0;
  std::int32_t space_x = 0, space_h = 0, space_at = 0, space_margin = 0;
  // The typing cut at endchar.
  bool have_cut = false;
  std::size_t cut_len = 0;
  std::int32_t cut_x = 0;

  std::int32_t next_x = state.start_x;
  std::int32_t next_i = len;
  bool ended = false;
  // run_line adds one to charnum for each visible character, so skipped text would leave the count
  // behind. After "${K15}" at the start of a text, this command sets it to 6.
  auto mark_position = [&](std::int32_t at) {
    if (with_positions) put_field(out, FIELD_CHARNUM, at);
  };
  while (i < len && !ended) {
    // Only the place is noted here. The loop runs on past endchar so that words wrap as in the
    // full text; otherwise a word being typed out could start on one line and jump to the next.
    if (i >= endchar && !have_cut) {
      have_cut = true;
      cut_len = out.size();
      cut_x = x;
    }
    auto c = static_cast<unsigned char>(text[i]);
    if (withnewlines && c == '\n') {
      next_i = i + 1;
      next_x = state.start_x;
      line_width = x;
      ended = true;
      break;
    }
    // Byte 8 and an opening brace hide everything through the closing brace. Without a closing
    // brace, the byte is laid out as a character.
    if (c == 8 && i + 1 < len && text[i + 1] == '{') {
      std::size_t close = text.find('}', std::size_t(i) + 2);
      if (close != std::string::npos) {
        i = std::int32_t(close) + 1;
        mark_position(i);
        continue;
      }
    }
    // These bytes would be read as commands when the line is carried out, so they are dropped
    // together with the byte after them.
    if (c >= LINE_SET_FIELD && c <= LINE_REBUILD_PALETTE) {
      i = std::min(i + 2, len);
      mark_position(i);
      continue;
    }
    MarkupTag tag;
    if (withtags && c == '$' && parse_markup_tag(text, std::size_t(i), tag) && apply_tag(tag, state, wide, cur, out)) {
      i = std::int32_t(tag.end);
      mark_position(i);
      continue;
    }
    std::int32_t advance = cur.font ? cur.font->w[c] : 0;
    std::int32_t new_x = saturate_int32(std::int64_t(x) + advance);
    // In 64 bits: margins may come from tags and callers as any 32-bit value.
    if (std::int64_t(new_x) > std::int64_t(state.start_x) + cur.right_margin) {
      // Breaks at the last space only if the part from there on is shorter than 3/5 of the line;
      // otherwise the word is split. With margins 0 and 100 the limit is 60: a space at 50 and a
      // character ending at 104 give 54 and break at the space, while a space at 30 gives 74 and
      // splits the word.
      if (have_space &&
          std::int64_t(new_x) - space_x < (std::int64_t(cur.right_margin) - cur.left_margin) * 3 / 5) {
        // Also takes back the commands written since the space. The next line starts right after
        // the space and reads their tags again, so height and left margin return to their values
        // at the space too.
        out.resize(space_len);
        line_width = space_x;
        cur.line_h = space_h;
        next_i = space_at + 1;
        next_x = saturate_int32(std::int64_t(state.start_x) + space_margin);
        ended = true;
        break;
      }
      // A character wider than the whole line is placed all the same; otherwise next_i would stay
      // on it and the callers' loops would not end.
      if (shown == 0) {
        out += char(c);
        x = new_x;
        i++;
      }
      next_i = i;
      next_x = saturate_int32(std::int64_t(state.start_x) + cur.left_margin);
      line_width = x;
      ended = true;
      break;
    }
    if (c == ' ') {
      have_space = true;
      space_len = out.size();
      space_x = x;
      space_h = cur.line_h;
      space_at = i;
      space_margin = cur.left_margin;
    }
    out += char(c);
    x = new_x;
    i++;
    shown++;
  }
  if (!ended) {
    next_i = i;
    next_x = saturate_int32(std::int64_t(state.start_x) + cur.left_margin);
    line_width = x;
  }
  // A cut beyond the end of out lies in a word that has moved to the next line, and is left to
  // that line. In "ab cd" with endchar 4, a break at the space leaves 2 bytes while cut_len is 4.
  if (have_cut && cut_len <= out.size()) {
    out.resize(cut_len);
    line_width = cut_x;
  }
  line_height = cur.line_h;
  // Appended after the cut, so that even a shortened line moves the state to where the full line
  // would have ended.
  put_field(out, FIELD_X, next_x);
  put_field(out, FIELD_CHARNUM, next_i);
  return out;
}

void layout_text(TextLayoutSize& size, const std::string& text, std::int32_t endchar, std::int32_t maxlines,
                 std::int32_t wide, Font* font, bool withtags, bool withnewlines) {
  size = TextLayoutSize{};
  PrintState state;
  state.font = state.initial_font = font;
  // Every line starts at the font's offset, as RENDER_TEXT draws it: from 0,
  // later lines of an edged text would measure a pixel narrower than drawn
  // and wrap a pixel earlier.
  if (font) {
    state.x = state.start_x = font->offset.x;
    state.y = font->offset.y;
  }
  state.right_margin = wide;
  const auto len = std::int32_t(text.size());
  endchar = std::min(endchar, len);
  // A line starting exactly at endchar is still laid out: for "ab", a line feed, "cd" and endchar
  // 3, the second line is cut at once, and last_w and last_h describe its start, which
  // find_text_char_position relies on.
  while (font && state.charnum < len && state.charnum <= endchar && size.lines < maxlines) {
    std::int32_t started = state.charnum;
    std::int32_t lw = 0, lh = 0;
    std::string line = lay_out_line(text, endchar, state, lw, lh, wide, withtags, withnewlines);
    size.lines++;
    size.w = std::max(size.w, lw);
    state.y += lh;
    size.last_w = lw;
    size.last_h = lh;
    draw_line_fragment(nullptr, state, 1, line, false);
    if (started == endchar) break;
  }
  size.h = state.y;
  size.endchar = state.charnum;
  size.final_font = state.font;
}
