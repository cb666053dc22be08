/*
 * Shows a text in a box that slides in over the current screen and blocks the caller until it has
 * slid out again. All slice work goes through a table whose null entries are replaced by defaults,
 * so its functions are called without a test. One loop slides in and reads input, a second slides
 * out, and both pass each frame to a helper that draws it, exchanges the two pages and prepares
 * the next.
 */
#include "graphics/screens/slice_popup.h"

#include <algorithm>
#include <utility>

#include "core/hook_tables.h"
#include "graphics/draw/frame.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "graphics/screens/modal.h"

namespace {

constexpr std::int32_t kStartY = 200;  // below the box's final place
constexpr std::int32_t kShownLines = 15;
constexpr std::int32_t kInputDelayTicks = 15;
constexpr double kTickMs = 17;

constexpr std::int32_t kKeyCancel = -9, kKeyUse = -6, kKeyDown = -3, kKeyUp = -2;
constexpr std::int32_t kScAnyEnter = 120, kScSpace = 57;  // Any Enter: either Enter key
constexpr std::int32_t kKeyNewPress = 4;

Slice* no_slice(std::int32_t, Slice*, std::int32_t) { return nullptr; }
void no_layout(Slice*, const PopupSliceLayout&) {}
void no_y(Slice*, std::int32_t) {}
void no_rect(Slice*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
             std::int32_t) {}
void no_text(Slice*, const std::string&, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
std::int32_t no_lines(Slice*) { return 0; }
void no_line(Slice*, std::int32_t) {}
void no_draw(Slice*, std::int32_t) {}
void forget_slice(Slice** sl) { *sl = nullptr; }
void no_scrollbar(const PopupScroll&, std::int32_t, std::int32_t, std::int32_t) {}

// Entries are matched by position, so they must keep the field order of SliceSeam.
constexpr SliceSeam kDefaults{no_slice, no_layout, no_y,     no_rect, no_text,       no_lines,    no_line,
                              no_line,  no_lines,  no_draw, forget_slice, no_scrollbar};
SliceSeam g_seam = kDefaults;

// True when a bit above the lowest is set: a value of 1 does not count, 3 does.
// confirm_key_pressed is stricter and wants the new press bit, so 3 scrolls but would not confirm.
bool triggered(std::int32_t key) { return keyval(key) > 1; }

// The pages the popup draws on: the shown one and the one drawn next.
struct PopupPages {
  // Copy of the screen from before the popup; frames are drawn over it.
  std::int32_t background;
  std::int32_t step;  // a fifteenth of the page height a tick, but never 0
};

void show_frame(Slice* root, Slice* text, const PopupPages& pages) {
  const ModalHooks& modal = modal_hooks();
  std::int32_t dpage = modal.dpage();
  g_seam.DrawSlice(root, dpage);
  PopupScroll scroll{g_seam.text_first_line(text), g_seam.text_line_count(text) - 1, 16};
  g_seam.draw_page_scrollbar(scroll, 0, dpage, 2);
  // The page just drawn becomes the shown one, and the page shown before is handed back for
  // drawing. Copying the background there wipes off the box from its earlier position.
  modal.set_dpage(vpage);
  vpage = dpage;
  setvispage(vpage, true);
  copy_page(pages.background, modal.dpage());
  DOWAIT();
}

}  // namespace

void set_slice_seam(const SliceSeam& seam) {
  SliceSeam s = seam;
  hooks::fill_defaults(s, kDefaults, &SliceSeam::NewSliceByType, &SliceSeam::set_layout, &SliceSeam::set_y,
                       &SliceSeam::ChangeRectangleSlice, &SliceSeam::ChangeTextSlice, &SliceSeam::text_first_line,
                       &SliceSeam::set_text_first_line, &SliceSeam::set_text_lines_shown,
                       &SliceSeam::text_line_count, &SliceSeam::DrawSlice, &SliceSeam::DeleteSlice,
                       &SliceSeam::draw_page_scrollbar);
  g_seam = s;
}

const SliceSeam& slice_seam() { return g_seam; }
void reset_slice_seam() { g_seam = kDefaults; }

bool confirm_key_pressed() {
  return (keyval(kKeyUse) & kKeyNewPress) || (keyval(kScAnyEnter) & kKeyNewPress) ||
         (keyval(kScSpace) & kKeyNewPress);
}

void slice_popup_message(const std::string& text) {
  const Frame* screen = page_frame(vpage);
  const std::int32_t screen_w = screen ? screen->w : 0, screen_h = screen ? screen->h : 0;

  Slice* root = g_seam.NewSliceByType(kSliceContainer, nullptr, 0);
  PopupSliceLayout fill;
  fill.fill = -1;
  g_seam.set_layout(root, fill);
  Slice* box = g_seam.NewSliceByType(kSliceContainer, root, 0);
  PopupSliceLayout box_layout;
  box_layout.y = kStartY;
  box_layout.width = std::min(280, screen_w);
  box_layout.height = std::min(160, screen_h);
  box_layout.align_h = box_layout.align_v = box_layout.anchor_h = box_layout.anchor_v = 1;
  g_seam.set_layout(box, box_layout);
  Slice* rect = g_seam.NewSliceByType(kSliceRectangle, box, 0);
  PopupSliceLayout padded = fill;
  padded.pad_top = padded.pad_left = padded.pad_right = padded.pad_bottom = 8;
  g_seam.set_layout(rect, padded);
  g_seam.ChangeRectangleSlice(rect, 2, -999, -999, -3, -1, 0, -3);
  Slice* body = g_seam.NewSliceByType(kSliceText, rect, 0);
  g_seam.set_layout(body, fill);
  g_seam.ChangeTextSlice(body, text, -999, -2, -1, -999);
  g_seam.set_text_lines_shown(body, kShownLines);

  PopupPages pages{allocatepage(), std::max(1, screen_h / 15)};
  copy_page(vpage, pages.background);
  // show_frame draws first and restores the background afterwards, so the first frame needs its
  // page prepared here.
  copy_page(vpage, modal_hooks().dpage());
  SETKEYS(false);
  std::int32_t delay = kInputDelayTicks;
  std::int32_t y = kStartY;
  for (;;) {
    schedule_tick(kTickMs, 0);
    SETKEYS(false);
    // Input is ignored for the first 15 passes and read from the 16th, so a press made just before
    // the popup opened does not close it at once.
    if (delay == 0) {
      MouseState& mouse = get_mouse_state();
      if (triggered(kKeyCancel) || confirm_key_pressed()) break;
      if (mouse.new_clicks) {
        // Cleared so that the next reader of this mouse state does not take the same click again.
        mouse.new_clicks = 0;
        break;
      }
      std::int32_t first = g_seam.text_first_line(body);
      if (triggered(kKeyUp)) first--;
      if (triggered(kKeyDown)) first++;
      // The furthest first line still fills the box: 40 lines stop at 25, and 10 lines stay at 0.
      // The inner max matters because clamp needs an upper bound that is not below the lower one.
      first = std::clamp(first, 0, std::max(0, g_seam.text_line_count(body) - kShownLines));
      g_seam.set_text_first_line(body, first);
    }
    delay = std::max(delay - 1, 0);
    // On a page 200 pixels high the step is 13, so y runs 187, 174 and on down to 5, then reaches
    // 0 in the sixteenth frame.
    y = std::max(y - pages.step, 0);
    g_seam.set_y(box, y);
    show_frame(root, body, pages);
  }
  for (;;) {
    SETKEYS(false);
    schedule_tick(kTickMs, 0);
    y += pages.step;
    // Leaves before drawing past the start position: with a step of 13 from 0, the last frame is
    // at 195, since 208 is too far.
    if (y > kStartY) break;
    g_seam.set_y(box, y);
    show_frame(root, body, pages);
  }
  freepage(pages.background);
  // The box, rectangle and text all hang below root, so this one call covers them.
  g_seam.DeleteSlice(&root);
}
