// The boxes the menus and the modal screens draw around themselves: a box
// style over a rectangle, boxes centred on a point, and the 320 by 200 page
// at the centre of the screen that the older fixed-size screens draw on.
#pragma once

#include <cstdint>

#include "core/xypair.h"

// edgeboxstyle over a rectangle.
void edgeboxstyle(const XYWHRect& rect, std::int32_t boxstyle, std::int32_t page, bool translucent = false,
                  bool suppress_border = false);
// A box of style boxstyle centred on (cx, cy); wide and high may carry
// relative-position codes.
void centered_box(std::int32_t cx, std::int32_t cy, std::int32_t wide, std::int32_t high, std::int32_t boxstyle,
                  std::int32_t page, bool translucent = false, bool no_border = false);
// The same with a box style counted from 1: plain, and translucent.
void centered_box_wrapper(std::int32_t cx, std::int32_t cy, std::int32_t wide, std::int32_t high,
                          std::int32_t boxstyle_plus_one, std::int32_t page);
void centerbox_edged(std::int32_t cx, std::int32_t cy, std::int32_t wide, std::int32_t high,
                     std::int32_t boxstyle_plus_one, std::int32_t page);
// A new video page that views the central 320 by 200 pixels of the current
// one; the caller frees it with freepage. -1 when there is no current page.
std::int32_t duplicatepage();
void draw_box_outline_on_page(std::int32_t x, std::int32_t y, std::int32_t wide, std::int32_t high,
                              std::int32_t colour, std::int32_t thickness, std::int32_t page);
