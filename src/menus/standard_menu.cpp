/*
 * Lays out and draws scrolling lists of text rows on a page, with their colours, backing bars and
 * scroll bar. STANDARDMENU first has the layout fill spacing, size and rect in the MenuState, then
 * draws the scroll bar and the rows from top onwards, clipped to the sides of rect. Lists of plain
 * strings become items, are shifted so that their first index is 0 and take the same path. Drawing
 * changes the state: the layout values stay in it, and an active list's flash bit flips.
 */
#include "menus/standard_menu.h"

#include <algorithm>
#include <cmath>

#include "core/messages.h"
#include "graphics/draw/colormatch.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/relpos.h"
#include "graphics/draw/uicolors.h"
#include "graphics/pages/pages.h"
#include "graphics/screens/menubox.h"
#include "graphics/text/text_measure.h"
#include "graphics/text/text_render.h"

namespace {

// UI colour n as a colour code.
constexpr std::int32_t ui_code(std::int32_t n) { return -(n + 1); }

// A negative page stands for vpage. A page without a frame measures 0 by 0, so callers need no
// null check of their own.
XYPair page_extent(std::int32_t page) {
  const Frame* f = page_frame(page < 0 ? vpage : page);
  return f ? XYPair{f->w, f->h} : XYPair{0, 0};
}

std::int32_t round_int(double v) { return static_cast<std::int32_t>(std::lround(v)); }

}  // namespace

std::int32_t menu_item_color(const MenuState& state, std::int32_t index, bool disabled, bool unselectable,
                             std::int32_t col, std::int32_t disabled_col, std::int32_t default_col,
                             std::int32_t default_disabled_col) {
  const bool selected = index == state.pt && state.active != 0;
  std::int32_t code;
  if (disabled) {
    // The cursor's row ignores its own colours. With tog going 0, 1, 0 a disabled row flashes
    // between UI colours 5 and 6, an enabled one between 3 and 4. Otherwise the first nonzero
    // colour wins, so 0 can't be used as a colour code here.
    code = selected ? ui_code(5 + state.tog)
                    : disabled_col ? disabled_col : default_disabled_col ? default_disabled_col : ui_code(2);
  } else {
    code = selected ? ui_code(3 + state.tog) : col ? col : default_col ? default_col : ui_code(1);
  }
  std::int32_t colour = slice_color_to_index(code, false);
  // The cursor's row is left out so that its flashing stays visible under the pointer.
  if (!unselectable && state.active != 0 && state.hover == index && state.pt != index)
    colour = shifted_ui_color(colour);
  return colour;
}

std::int32_t shifted_ui_color(std::int32_t colour) {
  const std::int32_t hover = uilook_at(37), plain = uilook_at(1);
  if (colour == -1 || colour == plain) return hover;
  const RGBcolor* pal = library_master_palette();
  const RGBcolor c = pal[colour & 0xFF], h = pal[hover & 0xFF], p = pal[plain & 0xFF];
  // The difference between hover and plain is added channel by channel: a red of 100, with hover
  // at 200 and plain at 160, looks for 140. The sums may leave the range 0 to 255 and are passed
  // on as they are.
  const std::int32_t found = nearest_palette_colour(pal, c.r + h.r - p.r, c.g + h.g - p.g, c.b + h.b - p.b);
  // A match on UI colour 0, which this code also uses for backings, is replaced by the plain hover
  // colour.
  return found == uilook_at(0) ? hover : found;
}

void recalc_menu_size(MenuState& state) {
  if (state.spacing == 0) {
    // The layout sets has_been_drawn to -1, so a zero spacing is reported only for a state that
    // has been through it; before that it just means there is nothing to compute yet.
    if (state.has_been_drawn == -1)
      debug_at_errlvl(ErrorLevel::BugLine, "recalc_menu_size: .spacing didn't get set");
    return;
  }
  const std::int32_t usable = page_extent(vpage).y - std::max(state.spacing, 10) * state.autosize_ignore_lines -
                              state.autosize_ignore_pixels;
  // size is the number of visible rows less one, which is why loops run to top + size inclusive. A
  // page 200 pixels high with spacing 8 and nothing ignored gives 200 / 8 - 1 = 24, meaning 25
  // rows.
  state.size = usable / state.spacing - 1;
}

void draw_menu_scrollbar(const MenuState& state, const XYWHRect& rect, std::int32_t boxstyle, std::int32_t page,
                         std::int32_t align) {
  const std::int32_t count = state.last - state.first + 1, rows = state.size + 1;
  // The bar is also drawn when the list would fit but is scrolled away from its first row, since
  // rows are then hidden above.
  if (!(count > rows || state.top > state.first) || count < 1) return;
  if (boxstyle < 0 || boxstyle >= kBoxStyleCount) return;
  const std::int32_t h = rect.high - 4;
  // The 8 is the bar's 4 pixels plus a margin of 2 on each side, so the alignment shares out just
  // the space that is left over.
  const std::int32_t x = rect.x + 2 + (align != 0 ? align_offset(align, rect.wide - 8) : 0);
  const std::int32_t y = rect.y + 2;
  rectangle(x, y, 4, h, uilook_at(0), page);
  // With h at 196, 50 items and 25 visible rows, each item takes 3.92 pixels: the thumb is 98 high
  // and moves down 39 when top is 10 past first. Rounding waits until after the multiplication, so
  // errors don't add up over a long list.
  const double per_row = static_cast<double>(h) / count;
  rectangle(x, y + round_int((state.top - state.first) * per_row), 4, round_int(rows * per_row),
            boxlook()[static_cast<std::size_t>(boxstyle)].edgecol, page);
}

void draw_page_scrollbar(const MenuState& state, std::int32_t boxstyle, std::int32_t page, std::int32_t align) {
  const XYPair extent = page_extent(page);
  draw_menu_scrollbar(state, XYWHRect{0, 0, extent.x, extent.y}, boxstyle, page, align);
}

void standard_menu_layout(MenuState& state, const MenuOptions& options, std::int32_t x, std::int32_t y,
                          std::int32_t page, const std::vector<BasicMenuItem>* items) {
  state.has_been_drawn = -1;
  // Spacing must be known before recalc_menu_size divides by it. A size of 0 counts as unset and
  // is worked out even without autosize.
  state.spacing = (options.edged ? 9 : 8) + options.itemgap;
  if (state.autosize != 0 || state.size == 0) recalc_menu_size(state);
  std::int32_t width = options.fixed_width;
  if (options.calc_width && items) {
    const std::int32_t count = static_cast<std::int32_t>(items->size());
    // Every item up to last is measured, not just the visible ones, so the width doesn't jump
    // while scrolling.
    for (std::int32_t i = 0; i <= std::min(count - 1, state.last); i++)
      width = std::max(width, text_width((*items)[static_cast<std::size_t>(i)].text, 0));
    if (options.scrollbar) width += 6;
  }
  const XYPair extent = page_extent(page);
  XYWHRect& r = state.rect;
  r.wide = std::min(extent.x, width);
  // A list fitted to its text is also only as high as its items need: size 24 with items 0 to 4
  // gives 5 rows. A list of fixed width keeps the full 25 rows.
  const std::int32_t rows =
      options.calc_width ? std::min(state.size, state.last - state.first) + 1 : state.size + 1;
  r.high = std::min(extent.y, rows * state.spacing);
  r.x = relative_pos(x, extent.x, r.wide);
  r.y = relative_pos(y, extent.y, r.high);
  // The position can push the rectangle over the right or bottom edge, so it is cut again once x
  // and y are known.
  r.wide = std::min(r.wide, extent.x - r.x);
  r.high = std::min(r.high, extent.y - r.y);
}

std::vector<BasicMenuItem> menu_items_from_strings(const std::vector<std::string>& texts, const MenuState& state,
                                                   const std::vector<bool>* flags) {
  std::vector<BasicMenuItem> items;
  for (std::int32_t i = state.first; i <= state.last; i++) {
    // An item is added even when i has no text, because strings_menu relies on item k standing for
    // index first + k.
    BasicMenuItem& item = items.emplace_back();
    const auto at = static_cast<std::size_t>(i);
    if (i >= 0 && at < texts.size()) item.text = texts[at];
    if (flags && i >= 0 && at < flags->size()) item.disabled = item.unselectable = (*flags)[at];
  }
  return items;
}

void STANDARDMENU(const std::vector<BasicMenuItem>& items, MenuState& state, std::int32_t x, std::int32_t y,
                  std::int32_t page, const MenuOptions& options) {
  if (state.first != 0) {
    debug_at_errlvl(ErrorLevel::BugScreen, "STANDARDMENU: state.first <> 0 not supported for BasicMenuItem menus!");
    return;
  }
  standard_menu_layout(state, options, x, y, page, &items);
  // The flash advances once per draw of an active list, so drawing the same state twice in a tick
  // cancels it out.
  if (state.active != 0) state.tog ^= 1;
  if (options.scrollbar)
    draw_menu_scrollbar(state, state.rect, 0, page, 2);
  else if (options.fullscreen_scrollbar)
    draw_page_scrollbar(state, 0, page, 2);

  Frame* frame = page_frame(page);
  if (!frame) return;
  const ClipState saved = get_cliprect(frame);
  const XYWHRect& r = state.rect;
  // The clip rectangle can't be made empty at the page's left edge: a list
  // of no width stops here.
  if (r.wide <= 0 || !shrinkclip(r.x, saved.top, r.x + r.wide - 1, saved.bottom, frame)) {
    get_cliprect(frame) = saved;
    return;
  }
  const std::int32_t font = options.edged ? 1 : 0;
  const std::int32_t count = static_cast<std::int32_t>(items.size());
  // Starts one row too high because the loop moves down before it draws. A negative index is
  // skipped after that move and so still takes up its row.
  std::int32_t row_y = r.y - state.spacing;
  for (std::int32_t i = state.top; i <= state.top + state.size && i < count; i++) {
    row_y += state.spacing;
    if (i < 0) continue;
    const BasicMenuItem& item = items[static_cast<std::size_t>(i)];
    const std::int32_t t = text_width(item.text, font, options.edged);
    if (item.bgcol != 0) rectangle(r.x, row_y, r.wide, state.spacing, slice_color_to_index(item.bgcol, false), page);
    const bool cursor = i == state.pt && state.active != 0;
    if (cursor && options.highlight) {
      // An empty text has width 0 and gets a bar of 9999 pixels instead, which the clip rectangle
      // cuts to the list's width.
      rectangle(r.x, row_y, t ? t : 9999, state.spacing, uilook_at(7), page);
    } else if (options.shaded) {
      TRANS_RECTANGLE(frame, r.x, row_y, t ? t : 9999, state.spacing,
                      master_colour(uilook_at(0)) & 0xFFFFFFu, 0.55);
    }
    const std::int32_t colour = menu_item_color(state, i, item.disabled, item.unselectable, item.col,
                                                item.disabled_col, options.normal_col, options.disabled_col);
    std::int32_t text_x = r.x;
    // A text wider than the list is shifted left until its end meets the right edge: 300 pixels in
    // a list of 200 start 100 to the left of it. An inactive list shows the beginnings.
    if (state.active != 0 && t > r.wide && !options.no_long_shift && (i == state.pt || options.show_long_ends))
      text_x = r.x + r.wide - t;
    if (options.edged) {
      print_text_at(item.text, text_x, row_y, colour, page, true, false);
    } else {
      textcolor(colour, 0);
      print_string(item.text, text_x, row_y, page);
    }
  }
  get_cliprect(frame) = saved;
}

namespace {

void strings_menu(const std::vector<std::string>& texts, const std::vector<bool>* flags, MenuState& state,
                  std::int32_t x, std::int32_t y, std::int32_t page, const MenuOptions& options) {
  const std::vector<BasicMenuItem> items = menu_items_from_strings(texts, state, flags);
  // The indices are moved down by first and put back afterwards: with first 5, a cursor at 7 is
  // drawn as item 2. They are restored one at a time because copying kept back whole would lose
  // the new spacing, size, rect and flash bit.
  const MenuState kept = state;
  state.top -= kept.first;
  state.pt -= kept.first;
  state.hover -= kept.first;
  state.last -= kept.first;
  state.first = 0;
  STANDARDMENU(items, state, x, y, page, options);
  state.top = kept.top;
  state.pt = kept.pt;
  state.hover = kept.hover;
  state.last = kept.last;
  state.first = kept.first;
}

}  // namespace

void standardmenu_for_strings(const std::vector<std::string>& texts, MenuState& state, std::int32_t x,
                              std::int32_t y, std::int32_t page, const MenuOptions& options) {
  strings_menu(texts, nullptr, state, x, y, page, options);
}

void standardmenu_for_strings(const std::vector<std::string>& texts, const std::vector<bool>& shaded,
                              MenuState& state, std::int32_t x, std::int32_t y, std::int32_t page,
                              const MenuOptions& options) {
  // Extra flags are harmless and accepted; too few stop the draw, so that no row silently counts
  // as enabled.
  if (shaded.size() < texts.size()) {
    debug_at_errlvl(ErrorLevel::BugScreen, "STANDARDMENU: shaded() too small");
    return;
  }
  strings_menu(texts, &shaded, state, x, y, page, options);
}
