// Drawing lists onto a video page: the colour of a row, the standard list
// of BasicMenuItem rows or plain texts with its layout, the automatic page
// size and the scroll bars that every list shares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/xypair.h"
#include "game/menus/menu_defs.h"
#include "slices/planks.h"

// The options of a standard list; colours are colour codes.
struct MenuOptions {
  bool edged = false;      // the edged font, rows 9 pixels high instead of 8
  bool highlight = false;  // a bar of UI colour 7 behind the selected text
  bool shaded = false;     // a translucent backing behind the other rows
  std::int32_t normal_col = 0;    // 0: UI colour 1
  std::int32_t disabled_col = 0;  // 0: UI colour 2
  bool calc_width = false;        // as wide as the widest text
  std::int32_t fixed_width = 0;   // the least width
  std::int32_t itemgap = 0;       // extra pixels between rows
  bool show_long_ends = false;    // every long row shows its end, not only the selected
  bool no_long_shift = false;     // long rows are only cut at the right
  bool scrollbar = false;         // a bar inside the list, 6 pixels more width
  bool fullscreen_scrollbar = false;
};

// The palette index of a row's text: the flashing selected colours for the
// cursor's row of an active list, else the row's own colour, the default,
// or the UI's; a hovered selectable row other than the cursor's takes the
// hover tint.
std::int32_t menu_item_color(const MenuState& state, std::int32_t index, bool disabled, bool unselectable,
                             std::int32_t col, std::int32_t disabled_col, std::int32_t default_col,
                             std::int32_t default_disabled_col);
// The mouse-hover tint of a palette index: UI colour 37 for the plain menu
// colour, else the colour moved as far as UI colour 37 lies from UI colour 1.
std::int32_t shifted_ui_color(std::int32_t colour);

// size from the current page's height and the state's spacing; a spacing
// never set leaves size alone.
void recalc_menu_size(MenuState& state);

// A 4-pixel bar inside rect when the list has rows out of sight; align
// places it (2: at the right edge).
void draw_menu_scrollbar(const MenuState& state, const XYWHRect& rect, std::int32_t boxstyle, std::int32_t page,
                         std::int32_t align);
// The same along the whole page.
void draw_page_scrollbar(const MenuState& state, std::int32_t boxstyle, std::int32_t page, std::int32_t align);

// Sets spacing and rect; x and y may carry relative-position codes; page -1
// is the current page; items may be null.
void standard_menu_layout(MenuState& state, const MenuOptions& options, std::int32_t x, std::int32_t y,
                          std::int32_t page, const std::vector<BasicMenuItem>* items);
// One row per index first to last of the state, texts[index] its text (an
// index beyond texts an empty row); with flags, a flagged row is disabled
// and unselectable.
std::vector<BasicMenuItem> menu_items_from_strings(const std::vector<std::string>& texts, const MenuState& state,
                                                   const std::vector<bool>* flags = nullptr);

// The standard list; state.first must be 0.
void STANDARDMENU(const std::vector<BasicMenuItem>& items, MenuState& state, std::int32_t x, std::int32_t y,
                  std::int32_t page, const MenuOptions& options);
// The standard list of plain texts, any first; with shaded, flagged rows
// are disabled and unselectable.
void standardmenu_for_strings(const std::vector<std::string>& texts, MenuState& state, std::int32_t x,
                              std::int32_t y, std::int32_t page, const MenuOptions& options);
void standardmenu_for_strings(const std::vector<std::string>& texts, const std::vector<bool>& shaded,
                              MenuState& state, std::int32_t x, std::int32_t y, std::int32_t page,
                              const MenuOptions& options);
