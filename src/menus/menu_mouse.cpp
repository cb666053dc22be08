/*
 * Turns the sampled mouse state into hovering, selecting, scrolling and closing of menus.
 * update_menu_hover stores the row under the pointer in hover, and selecting, dragging and left
 * clicks read that field, so it has to run before them in a tick. Selecting in turn belongs before
 * mouse_menu_left_click, which accepts a click only where hover and pt agree. In the menu state
 * first - 1 means no row.
 */
#include "menus/menu_mouse.h"

#include <cmath>

#include "core/messages.h"
#include "core/numeric.h"
#include "game/loop_hooks.h"
#include "game/menus/menu_defs.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "graphics/screens/modal.h"

namespace {

constexpr std::int32_t kLeft = 1, kRight = 2;
constexpr std::int32_t kMaxClickDrag = 9;
constexpr std::int32_t kControlMenu = -7;

std::int32_t before_first(const MenuState& s) { return saturate_int32(std::int64_t(s.first) - 1); }

// A completed click of one of buttons that was no drag.
bool clicked(std::int32_t buttons) {
  const MouseState& mouse = get_mouse_state();
  return (mouse.released & buttons) && mouse.drag_distance <= kMaxClickDrag;
}

bool outside(const MenuDef& menu) { return !rect_contains_point(menu.rect, get_mouse_state().position); }

}  // namespace

bool mouse_menus_enabled() {
  return gfxio_stack_depth() > 0 || game_loop_hooks().read_gen_bool("/mouse/mouse_menus");
}

bool update_menu_hover(MenuState& s) {
  const MouseState& mouse = get_mouse_state();
  if (mouse.active && mouse_menus_enabled()) {
    s.hover = mouse_menu_row_at(s, mouse.position.x, mouse.position.y);
    return s.hover >= s.first;
  }
  // Reset rather than kept, so that an inactive pointer leaves no stale row for clicks and drags
  // to act on.
  s.hover = before_first(s);
  return false;
}

void mouse_select_menu_item(MenuState& s) {
  const MouseState& mouse = get_mouse_state();
  const std::int32_t buttons = s.select_on_release ? mouse.released : mouse.held | mouse.released;
  if ((buttons & (kLeft | kRight)) && mouse.drag_distance <= kMaxClickDrag) s.pt = s.hover;
}

std::int32_t mouse_menu_row_at(const MenuState& s, std::int32_t x, std::int32_t y) {
  if (!s.has_been_drawn) return before_first(s);
  const std::int32_t row = row_at_point(s.spacing, s.rect, {x, y});
  if (row < 0) return before_first(s);
  // size is one less than the rows shown, so top + size is itself visible: with top 5 and size 3,
  // rows 5 to 8 can be hit. The sum is 64-bit so that large fields cannot wrap.
  const std::int64_t index = std::int64_t(s.top) + row;
  if (index < s.first || index > s.last || index > std::int64_t(s.top) + s.size) return before_first(s);
  return std::int32_t(index);
}

std::int32_t row_at_point(std::int32_t spacing, XYWHRect rect, XYPair point) {
  if (spacing == 0) {
    debug_at_errlvl(ErrorLevel::DebugLine, "divide by 0: chunk_spacing=0");
    return -1;
  }
  if (!rect_contains_point(rect, point)) return -1;
  // Integer division: 25 pixels below the upper edge with spacing 10 is row 2.
  return saturate_int32((std::int64_t(point.y) - rect.y) / spacing);
}

void mouse_drag_menu(MenuState& s, std::int32_t buttons, std::int32_t min_drag, double speed) {
  if (s.spacing == 0) return;
  const MouseState& mouse = get_mouse_state();
  const bool dragging = (mouse.drag_button & buttons) != 0;
  // Done before the hover test, so that a button let go off the list also forgets the start of the
  // drag.
  if (!dragging) s.drag_start_top = before_first(s);
  if (s.hover < s.first || !dragging) return;
  if (s.drag_start_top < s.first) s.drag_start_top = s.top;
  if (mouse.drag_distance <= min_drag) return;
  // Measured from the press position and the top kept at the start, so movement does not add up
  // over ticks. With spacing 10 and speed 1, 25 pixels up gives 2 rows, 25 pixels down gives -3,
  // since floor rounds downwards.
  const double rows = std::floor(double(std::int64_t(mouse.press_position.y) - mouse.position.y) / s.spacing * speed);
  const std::int32_t high = larger_of(s.first, saturate_int32(std::int64_t(s.last) - s.size));
  s.top = std::int32_t(limit_to_range(s.drag_start_top + rows, double(s.first), double(high)));
  s.pt = limit_to_range(s.pt, s.top, saturate_int32(std::int64_t(s.top) + s.size));
}

bool mouse_menu_left_click(MenuState& s) {
  if (!mouse_menus_enabled() || !clicked(kLeft)) return false;
  OverlayMessage& message = overlay_message();
  if (!message.text.empty() && message.expiry > gfx_timer()) message.text.clear();
  return s.pt >= s.first && s.hover == s.pt;
}

bool mouse_menu_cancel(const MenuDef& menu, MenuState&) {
  if (menu.bits[kMenuNoClose]) return false;
  return keyval(kControlMenu) > 1 || mouse_click_outside_menu(menu) || mouse_right_click_outside_menu(menu);
}

bool mouse_click_outside_menu(const MenuDef& menu) {
  // The menu must have been drawn for at least as many ticks as the button was held. A press of 6
  // ticks on a menu drawn twice began before it was shown and does not close it.
  return mouse_menus_enabled() && clicked(kLeft) && menu.draw_count >= get_mouse_state().left_held_ticks &&
         outside(menu);
}

bool mouse_right_click_outside_menu(const MenuDef& menu) {
  return mouse_menus_enabled() && clicked(kRight) && outside(menu);
}
