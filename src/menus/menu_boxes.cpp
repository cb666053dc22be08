/*
 * Works out where a menu's box goes and passes the drawing on to the general box and outline
 * routines. The centred variants all end in centered_box, which turns a centre and a size into a
 * top left corner. duplicatepage instead makes a page out of a view for fixed-size screens.
 */
#include "menus/menu_boxes.h"

#include "graphics/draw/frame.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/relpos.h"
#include "graphics/pages/pages.h"
#include "graphics/screens/boxes.h"

void edgeboxstyle(const XYWHRect& rect, std::int32_t boxstyle, std::int32_t page, bool translucent,
                  bool suppress_border) {
  edgeboxstyle(rect.x, rect.y, rect.wide, rect.high, boxstyle, page, translucent, suppress_border);
}

void centered_box(std::int32_t cx, std::int32_t cy, std::int32_t wide, std::int32_t high, std::int32_t boxstyle,
                  std::int32_t page, bool translucent, bool no_border) {
  const Frame* f = page_frame(page);
  // Sizes are resolved against the page before they are halved: a resolved width of 100 around cx
  // 160 starts at 110.
  const std::int32_t w = relative_pos(wide, f ? f->w : 0, 0), h = relative_pos(high, f ? f->h : 0, 0);
  edgeboxstyle(cx - w / 2, cy - h / 2, w, h, boxstyle, page, translucent, no_border);
}

void centered_box_wrapper(std::int32_t cx, std::int32_t cy, std::int32_t wide, std::int32_t high,
                          std::int32_t boxstyle_plus_one, std::int32_t page) {
  // Style 1 here is style 0 of centered_box.
  centered_box(cx, cy, wide, high, boxstyle_plus_one - 1, page, false, false);
}

void centerbox_edged(std::int32_t cx, std::int32_t cy, std::int32_t wide, std::int32_t high,
                     std::int32_t boxstyle_plus_one, std::int32_t page) {
  centered_box(cx, cy, wide, high, boxstyle_plus_one - 1, page, true, false);
}

std::int32_t duplicatepage() {
  Frame* view = view_320x200();
  if (!view) return -1;
  const std::int32_t page = register_page(view);
  // Gives up the local hold on the view only after the page has been registered with it.
  frame_unload(&view);
  return page;
}

void draw_box_outline_on_page(std::int32_t x, std::int32_t y, std::int32_t wide, std::int32_t high,
                              std::int32_t colour, std::int32_t thickness, std::int32_t page) {
  draw_box_outline(page_frame(page), x, y, wide, high, colour, thickness);
}
