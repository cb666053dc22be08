/*
 * Measures a menu's box from its items and places it on a page. Size is settled and limited first,
 * since the anchor is taken from the final width and height.
 */
#include "graphics/screens/menubox.h"

#include <algorithm>

#include "graphics/draw/frame.h"
#include "graphics/pages/pages.h"
#include "graphics/text/text_measure.h"

std::int32_t align_offset(std::int32_t mode, std::int32_t length) {
  if (mode == 1) return length / 2;
  if (mode == 2) return length;
  return 0;
}

void position_menu(MenuBox& menu, std::int32_t page) {
  const Frame* f = page_frame(page);
  const std::int32_t page_w = f ? f->w : 0, page_h = f ? f->h : 0;
  const std::int32_t base = 2 * menu.bordersize + 16;
  std::int32_t wide = base, high = base;
  for (std::size_t i = 0; i < menu.items.size(); i++) {
    const MenuBoxItem& item = menu.items[i];
    if (item.disabled && item.hide_if_disabled && item.hide_field != -1) continue;
    wide = std::max(wide, base + text_width(item.caption, 0, true, true));
    high += 10;
    // The spacing index counts the items left out too.
    if (i > 0) high += menu.itemspacing;
  }
  wide = std::max(wide, base + menu.min_chars * 8);
  wide = std::min(wide, page_w);
  high = std::min(high, page_h);
  // With base 16, spacing 2 and three rows the limit is 16 + 36 - 2 = 50: three rows and the two
  // gaps between them.
  if (menu.maxrows > 0)
    high = std::min(high, base + menu.maxrows * (menu.itemspacing + 10) - menu.itemspacing);
  menu.rect.wide = wide;
  menu.rect.high = high;
  // Centred on both counts, a box 100 wide on a 320 page starts at 160 - 50 = 110, plus the
  // offset.
  menu.rect.x = align_offset(menu.align.x, page_w) - align_offset(menu.anchor.x, wide) + menu.offset.x;
  menu.rect.y = align_offset(menu.align.y, page_h) - align_offset(menu.anchor.y, high) + menu.offset.y;
}
