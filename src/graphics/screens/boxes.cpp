/*
 * Draws styled boxes and a centred box of wrapped text. The text routine measures first, then
 * draws its frame through edgeboxstyle, which turns a style number into colours and hands them to
 * edgebox for the fill and border. Sizes and positions are resolved against the target page's
 * Frame. The text box is also put into the graphics library's hook table.
 */
#include "graphics/screens/boxes.h"

#include <algorithm>

#include "core/messages.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/relpos.h"
#include "graphics/draw/uicolors.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/pages.h"
#include "graphics/text/text_measure.h"
#include "graphics/text/text_render.h"

namespace {

constexpr std::int32_t kCentred = 40400000;

XYPair page_size(std::int32_t page) {
  const Frame* f = page_frame(page);
  return f ? XYPair{f->w, f->h} : XYPair{0, 0};
}

}  // namespace

std::int32_t check_box_border(std::int32_t boxstyle) {
  if (boxstyle < 0) return boxstyle;
  if (boxstyle >= kBoxStyleCount) {
    debug_at_errlvl(ErrorLevel::DebugLine, "bad box border " + std::to_string(boxstyle));
    return 0;
  }
  // The look table counts border sprites from 1: an entry of 3 gives sprite 2, and 0 gives -1, the
  // plain edge.
  return boxlook()[boxstyle].border - 1;
}

void edgebox(std::int32_t x, std::int32_t y, std::int32_t wide, std::int32_t high, std::int32_t background,
             std::int32_t edge, std::int32_t page, bool translucent, std::int32_t border) {
  Frame* f = page_frame(page);
  if (!f) return;
  XYPair extent{f->w, f->h};
  // The size is resolved first because an aligned position depends on it.
  XYPair size = relative_pos_xy({wide, high}, extent, {0, 0});
  XYPair pos = relative_pos_xy({x, y}, extent, size);
  draw_rect_style(f, pos, size, background, translucent ? 1 : 0, 50);
  draw_box_border(f, pos, size, edge, check_box_border(border));
}

__attribute__((noinline)) void edgeboxstyle(std::int32_t x, std::int32_t y, std::int32_t wide, std::int32_t high,
                                            std::int32_t boxstyle, std::int32_t page, bool translucent,
                                            bool no_border) {
  if (boxstyle < 0 || boxstyle >= kBoxStyleCount) {
    showerror_at_caller("edgeboxstyle: invalid boxstyle " + std::to_string(boxstyle), false, false);
    return;
  }
  const BoxStyle& style = boxlook()[boxstyle];
  // The -1 passes through check_box_border unchanged; a style number is turned into its sprite
  // there.
  edgebox(x, y, wide, high, style.bgcol, style.edgecol, page, translucent, no_border ? -1 : boxstyle);
}

std::int32_t centered_message_box(const std::string& text, std::int32_t colour, std::int32_t page, std::int32_t y,
                                  std::int32_t wrap_width, bool centre_lines, bool borderless, std::int32_t font) {
  XYPair extent = page_size(page);
  if (colour == -1) colour = uilook_at(13);
  // A page 320 wide gives 300; one 640 wide gives 620, cut to 450.
  if (wrap_width == -1) wrap_width = std::min(extent.x - 20, 450);
  XYPair size = text_size(text, wrap_width, font, true, page);
  // The minimum of 6 keeps the box, which starts five pixels higher, from crossing the page's top
  // edge.
  std::int32_t top = std::max(6, relative_pos(y, extent.y, size.y));
  // Left-aligned lines share the left edge of the measured text, centred as
  // its box is: a block as wide as the wrap width would start left of the
  // box of a shorter text.
  std::int32_t text_x = centre_lines ? kCentred : relative_pos(kCentred, extent.x, size.x);
  edgeboxstyle(kCentred, top - 5, size.x + 10, size.y + 10, 2, page, false, borderless);
  print_string_font(text, text_x, top, colour, page, wrap_width, true, font);
  // With top 40 and text 20 high, the box spans 35 to 65 and this returns 70.
  return top + 10 + size.y;
}

void install_box_hooks() {
  GfxLibHooks g = gfxlib_hooks();
  // Only this slot changes; the others keep the hooks read above.
  g.centered_message_box = centered_message_box;
  set_gfxlib_hooks(g);
}
