// Switching between 8-bit and 32-bit colour.
#include "core/messages.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/surface.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/pages_private.h"
#include "graphics/pages/window.h"

namespace {

// Every page that is not a page copy: views become the central 320x200
// view of the current page, the others go through convert. Views are
// rebuilt last, so that none keeps pointing at pixels a conversion freed.
template <class Convert>
void convert_pages(Convert convert) {
  for (std::int32_t i = 0; i < page_table_size(); i++) {
    Frame* f = page_frame(i);
    if (f && !(f->flags & (FRAME_PAGE_COPY | FRAME_ISVIEW))) convert(f);
  }
  for (std::int32_t i = 0; i < page_table_size(); i++) {
    Frame* f = page_frame(i);
    if (f && !(f->flags & FRAME_PAGE_COPY) && (f->flags & FRAME_ISVIEW)) set_page_frame(i, view_320x200());
  }
}

}  // namespace

void switch_to_32bit_color() {
  set_screen_bitdepth(32);
  convert_pages([](Frame* f) {
    if (!f->surf) FRAME_CONVERT_TO_32BIT(f, library_master_palette(), nullptr);
  });
}

void switch_to_8bit_color() {
  set_screen_bitdepth(8);
  convert_pages([](Frame* f) {
    // Pictures are not carried back to 8 bits.
    frame_image_from_surface(f);
    frame_clear(f, graphics_hooks().uilook(0));
  });
}

void ensure_32bit_color() {
  if (!using_32bit_color()) switch_to_32bit_color();
}

void ensure_8bit_color() {
  if (using_32bit_color()) switch_to_8bit_color();
}

bool toggle_32bit_color() {
  if (using_32bit_color())
    switch_to_8bit_color();
  else
    switch_to_32bit_color();
  bool is32 = using_32bit_color();
  gfxlib_hooks().show_overlay_message(is32 ? "Switched to 32-bit color" : "Switched to 8-bit color", 1.2);
  return is32;
}
