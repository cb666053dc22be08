/*
 * Draws texts and carries out line forms. RENDER_TEXT resolves the position, then for each line
 * calls lay_out_line and runs the result through draw_line_fragment twice: for layer 0 on the
 * state itself, which moves it to the next line, and for layer 1 on a copy taken at the line's
 * start. The print functions fill a state and end up there, some with the current colours that
 * textcolor keeps between calls. run_line, which interprets the line form, also serves measuring
 * and find_line_hit.
 */
#include "graphics/text/text_render.h"

#include <algorithm>

#include "core/messages.h"
#include "core/numeric.h"
#include "graphics/draw/colormatch.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/relpos.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/defaultgfx.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/text/fonts.h"
#include "graphics/text/text_measure.h"

namespace {

struct TextColours {
  std::int32_t fg = 0;
  std::int32_t bg = 0;
};
// Read by print_string, and by print_string_font when its colour is -1. print_text_at changes it
// too, through textcolor.
TextColours g_colours;

std::int32_t uilook(std::int32_t index) { return graphics_hooks().uilook(index); }

// Changes the state alone; fgcolor and bgcolor show only after the print palette is rebuilt.
// Unknown fields are ignored.
void set_field(PrintState& state, std::uint16_t field, std::int32_t value) {
  switch (field) {
    case FIELD_FGCOLOR: state.fgcolor = value; break;
    case FIELD_BGCOLOR: state.bgcolor = value; break;
    case FIELD_OPAQUE: state.opaque = value != 0; break;
    case FIELD_LEFT_MARGIN: state.left_margin = value; break;
    case FIELD_RIGHT_MARGIN: state.right_margin = value; break;
    case FIELD_X: state.x = value; break;
    case FIELD_CHARNUM: state.charnum = value; break;
    default: break;
  }
}

void switch_font(PrintState& state, std::int32_t n, bool keep_palette) {
  if (n < -1 || n > 4) {
    debug_at_errlvl(ErrorLevel::BugScreen, "draw_line_fragment: invalid font!");
    return;
  }
  // get_font would answer an empty slot with slot 0, so font_loaded is asked first. On any failure
  // the state keeps its present font.
  Font* font = n == -1 ? state.initial_font : (font_loaded(n) ? get_font(n, false) : nullptr);
  if (!font) {
    debug_at_errlvl(ErrorLevel::BugScreen, "draw_line_fragment: NULL font!");
    return;
  }
  state.font = font;
  if (!keep_palette) return;
  // A palette tag leaves fgcolor at -1. The new font goes back to the initial foreground, as a
  // bitmap font has no colours of its own to supply colour 1.
  if (state.fgcolor == -1) state.fgcolor = state.initial_fgcolor;
  build_text_palette(state, font->pal);
}

// state.y is the line's bottom and the glyph is placed upwards from it by its own font's line_h,
// so fonts of different heights on one line share their bottom edge. With y 30, line_h 10 and offy
// 0 the glyph starts at row 20.
void draw_glyph(Frame* dest, const PrintState& state, const FontLayer* layer, int c, bool trans) {
  const FontChar& ch = layer->chdata[c];
  if (ch.w <= 0 || ch.h <= 0 || !layer->spr || !layer->spr->image) return;
  Frame glyph = font_glyph(layer, c);
  FRAME_DRAW_INTERNAL(&glyph, library_master_palette(), state.pal, saturate_int32(std::int64_t(state.x) + ch.offx),
                      saturate_int32(std::int64_t(state.y) + ch.offy - state.font->line_h), trans, dest);
}

// Only an anchored or kept-on-page position depends on the text's size; for others RENDER_TEXT
// saves itself a whole layout.
bool needs_size(std::int32_t pos) {
  RelPosParts p = decode_relative_pos(pos);
  return p.anchor != 0 || p.keep != 0;
}

void print_with(const std::string& text, std::int32_t x, std::int32_t y, std::int32_t page, Font* font,
                std::int32_t fg, std::int32_t bg, bool opaque, std::int32_t wide, bool withtags, bool withnewlines) {
  if (!font) return;
  PrintState state;
  state.font = font;
  state.fgcolor = fg;
  state.bgcolor = bg;
  state.opaque = opaque;
  RENDER_TEXT(graphics_hooks().page_frame(page), state, text, std::int32_t(text.size()), x, y, wide, withtags,
              withnewlines);
}

// The hooks have no argument for line feeds: this one lays them out as characters, while
// text_width_hook breaks lines at them.
void print_text_at_hook(const std::string& text, std::int32_t x, std::int32_t y, std::int32_t colour,
                        std::int32_t page, bool with_markup) {
  print_text_at(text, x, y, colour, page, with_markup, false);
}

std::int32_t text_width_hook(const std::string& text, std::int32_t font, bool with_markup) {
  return text_width(text, font, with_markup, true);
}

}  // namespace

// The order matters: the given palette is copied first, then background, foreground and outline
// are written over its entries. With fgcolor -1, entry 1 keeps the palette's colour. Without a
// given palette the other entries stay as they were, so a colour tag after a palette tag changes
// only its own colour.
void build_text_palette(PrintState& state, const Palette16* palette) {
  if (!state.pal) state.pal = palette16_new(16);
  if (!state.pal) return;
  if (palette) {
    state.pal->numcolors = palette->numcolors;
    std::copy(std::begin(palette->col), std::end(palette->col), std::begin(state.pal->col));
  } else if (state.fgcolor < 0) {
    debug_at_errlvl(ErrorLevel::DebugLine, "render_text: Drawing a font without a palette or foreground colour!");
  }
  state.pal->col[0] = std::uint8_t(state.bgcolor);
  if (state.fgcolor >= 0) state.pal->col[1] = std::uint8_t(state.fgcolor);
  if (state.font && state.font->outline_col > 0 && state.font->outline_col < 256)
    state.pal->col[state.font->outline_col] = std::uint8_t(uilook(14));
}

namespace {

// Carries out the commands of a line form and hands each visible character
// to on_char(c) before the pen moves past it; on_char returns false to stop.
// The print palette follows the markup on lines that are not drawn too, so
// the first line drawn below a clipped top shows the colours its tags set; a
// state without one is only measured and loads no palettes.
template <class OnChar>
void run_line(PrintState& state, const std::string& line, bool visible, OnChar on_char) {
  const bool keep_palette = visible || state.pal;
  const std::size_t n = line.size();
  for (std::size_t i = 0; i < n;) {
    auto c = static_cast<unsigned char>(line[i]);
    // The length test keeps line_value inside the string: the command byte, two bytes of field and
    // four of value.
    if (c == LINE_SET_FIELD && i + 7 <= n) {
      auto field = std::uint16_t(static_cast<unsigned char>(line[i + 1]) | (static_cast<unsigned char>(line[i + 2]) << 8));
      set_field(state, field, line_value(line, i + 3));
      i += 7;
      continue;
    }
    if ((c == LINE_PALETTE || c == LINE_FONT) && i + 5 <= n) {
      std::int32_t v = line_value(line, i + 1);
      i += 5;
      if (c == LINE_FONT) {
        switch_font(state, v, keep_palette);
      } else if (keep_palette) {
        Palette16* pal = palette16_load(v, 0, 0, true);
        if (pal) {
          // With -1, build_text_palette leaves entry 1 to the loaded palette. It copies the
          // colours, so the palette can be unloaded right after.
          state.fgcolor = -1;
          build_text_palette(state, pal);
          palette16_unload(&pal);
        }
      }
      continue;
    }
    if (c == LINE_REBUILD_PALETTE) {
      if (keep_palette) build_text_palette(state, state.font ? state.font->pal : nullptr);
      i++;
      continue;
    }
    i++;
    // Without a font there is no advance to move by, so characters are passed over while commands
    // are still carried out.
    if (!state.font) continue;
    // Stops before the pen moves, so the state still stands on the character that ended the run;
    // text_layout_info reads its font from there.
    if (!on_char(c)) return;
    state.x = saturate_int32(std::int64_t(state.x) + state.font->w[c]);
    state.charnum++;
  }
}

}  // namespace

void draw_line_fragment(Frame* dest, PrintState& state, std::int32_t layer, const std::string& line, bool visible) {
  const std::int32_t clip_right = visible && dest ? get_cliprect(dest).right : 0;
  const bool printchar = layer == 1 && backend_has_printchar();
  run_line(state, line, visible, [&](int c) {
    // For layer 1 only: RENDER_TEXT runs each line once per layer, and the backend would otherwise
    // be given every character twice.
    if (printchar) backend_printchar(c, state.x, state.y, state.fgcolor);
    const FontLayer* fl = state.font->layers[layer];
    if (visible && dest && fl && state.x <= clip_right) draw_glyph(dest, state, fl, c, !(layer == 1 && state.opaque));
    // Goes on even right of the clip, since later commands, above all the closing x and charnum,
    // must still reach the state.
    return true;
  });
}

// The state must stand at the start of the line, and line must be laid out with positions for
// charnum to be right after tags. Only right edges are tested, so a point left of the line hits
// its first character. With x 0 and characters 8 wide, point 10 passes the first, ending at 8, and
// hits the second, with x 8.
LineHit find_line_hit(PrintState& state, const std::string& line, std::int32_t point_x) {
  LineHit hit;
  run_line(state, line, false, [&](int c) {
    if (point_x < std::int64_t(state.x) + state.font->w[c]) hit = LineHit{true, state.charnum, state.x};
    return !hit.found;
  });
  return hit;
}

void RENDER_TEXT(Frame* dest, PrintState& state, const std::string& text, std::int32_t endchar, std::int32_t xpos,
                 std::int32_t ypos, std::int32_t wide, bool withtags, bool withnewlines) {
  if (!dest) {
    debug_at_errlvl(ErrorLevel::BugScreen, "RENDER_TEXT: NULL dest");
    return;
  }
  if (!state.font) return;
  const ClipState clip = get_cliprect(dest);
  wide = relative_pos(wide, dest->w, 0);
  XYPair size{0, 0};
  if (needs_size(xpos) || needs_size(ypos)) {
    TextLayoutSize ts;
    layout_text(ts, text, endchar, 999999, wide, state.font, withtags, withnewlines);
    size = XYPair{ts.w, ts.h};
  }
  build_text_palette(state, state.font->pal);
  state.charnum = 0;
  // What a tag with the value -1 returns to; it must be set before the first line is laid out.
  state.initial_font = state.font;
  state.initial_fgcolor = state.fgcolor;
  state.initial_bgcolor = state.bgcolor;
  state.initial_opaque = state.opaque;
  XYPair pos = relative_pos_xy(XYPair{xpos, ypos}, XYPair{dest->w, dest->h}, size);
  // Positions may be anywhere in the 32-bit range: a pen pushed past its
  // end stays there, off every page.
  state.x = state.start_x = saturate_int32(std::int64_t(pos.x) + state.font->offset.x);
  state.y = saturate_int32(std::int64_t(pos.y) + state.font->offset.y);
  state.left_margin = 0;
  state.right_margin = wide;
  const auto len = std::int32_t(text.size());
  endchar = std::min(endchar, len);

  PrintState previous;  // at the start of the line above, for its main layer
  std::string previous_line;
  bool previous_visible = false, have_previous = false;
  while (state.charnum < len) {
    std::int32_t lw = 0, lh = 0;
    std::string line = lay_out_line(text, endchar, state, lw, lh, wide, withtags, withnewlines);
    // Moved to the line's bottom before anything is drawn, because draw_glyph counts upwards from
    // there.
    state.y = saturate_int32(std::int64_t(state.y) + lh);
    std::int32_t glyph_h = state.font->h;
    // Leaves a glyph's height to spare on both sides, as glyphs may be offset out of their line.
    // With a clip from 0 to 199, glyphs 8 high and a line of 10, bottoms from -7 to 216 count as
    // visible.
    bool visible = std::int64_t(state.y) - lh < clip.bottom + glyph_h && state.y > clip.top - glyph_h;
    // Taken after y has moved but before layer 0 carries out the line, so that the main layer
    // later starts from the same pen, font and colours.
    PrintState at_start = state;
    draw_line_fragment(dest, state, 0, line, visible);
    // The main layer of the line above waits until this line's outline is drawn; otherwise the
    // outline could cover the lower edge of the letters above.
    if (have_previous) draw_line_fragment(dest, previous, 1, previous_line, previous_visible);
    previous = at_start;
    previous_line = std::move(line);
    previous_visible = visible;
    have_previous = true;
    if (state.charnum >= endchar || state.y > clip.bottom + glyph_h) break;
  }
  // The loop draws each main layer one line late, so the last one is still due here.
  if (have_previous) draw_line_fragment(dest, previous, 1, previous_line, previous_visible);
}

void textcolor(std::int32_t fg, std::int32_t bg) { g_colours = TextColours{fg, bg}; }

void print_string(const std::string& text, std::int32_t x, std::int32_t y, std::int32_t page, bool withtags,
                  std::int32_t font) {
  // A background of 0 means none: the cells are then not filled. Line feeds do not break the line
  // here.
  print_with(text, x, y, page, get_font(font, false), g_colours.fg, g_colours.bg, g_colours.bg != 0, 999999,
             withtags, false);
}

void print_string_font(const std::string& text, std::int32_t x, std::int32_t y, std::int32_t colour,
                       std::int32_t page, std::int32_t wide, bool withtags, std::int32_t font) {
  bool current = colour == -1;
  // A colour given by the caller comes without a background; only the current colours bring
  // theirs.
  std::int32_t bg = current ? g_colours.bg : 0;
  print_with(text, x, y, page, get_font(font, true), current ? g_colours.fg : colour, bg, current && bg != 0, wide,
             withtags, true);
}

void print_string_highlighted(const std::string& text, std::int32_t x, std::int32_t y, std::int32_t colour,
                              std::int32_t page, bool highlight, std::int32_t wide, bool withtags, std::int32_t font) {
  // Drawn before the text so that the text lies on top of it.
  if (highlight)
    TRANS_RECTANGLE(graphics_hooks().page_frame(page), x, y, text_width(text, 0, withtags, true), 10,
                    rgb_value(library_master_palette()[uilook(0) & 255]) & 0xFFFFFF, 0.55);
  print_string_font(text, x, y, colour, page, wide, withtags, font);
}

void print_text_at(const std::string& text, std::int32_t x, std::int32_t y, std::int32_t colour, std::int32_t page,
                   bool withtags, bool withnewlines) {
  // The colour stays current after the call, so a later print_string uses it too.
  textcolor(colour, 0);
  print_with(text, x, y, page, get_font(1, false), colour, 0, false, 999999, withtags, withnewlines);
}

void reset_text_render() { g_colours = TextColours{}; }

void install_text_hooks() {
  // Each table is read, changed in its text entries and set again, which keeps the entries that
  // others have installed.
  DefaultGraphicsHooks d = default_graphics_hooks();
  d.textcolor = textcolor;
  set_default_graphics_hooks(d);
  GfxLibHooks g = gfxlib_hooks();
  g.print_text_at = print_text_at_hook;
  g.text_width = text_width_hook;
  set_gfxlib_hooks(g);
}
