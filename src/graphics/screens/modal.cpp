/*
 * Lends the display and input to a screen or popup opened over a game, then puts back what was
 * there. The palette push and the full state push share one palette depth, because the second
 * calls the first before it stacks cursor, key, window, speed and page settings. Saved states come
 * back last in, first out, so every push needs its pop. A notification takes the lighter route and
 * saves only the palette and cursor.
 */
#include "graphics/screens/modal.h"

#include <algorithm>

#include "core/hook_tables.h"
#include "core/messages.h"
#include "core/util_startup.h"
#include "graphics/draw/uicolors.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/input/text_input.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "graphics/pages/window.h"
#include "graphics/screens/boxes.h"

namespace {

constexpr std::int32_t kMaxNotificationDepth = 5;
constexpr std::int32_t kCentred = 40400000;

std::int32_t page_zero() { return 0; }
void no_dpage(std::int32_t) {}
bool no_game() { return false; }
std::int32_t no_palette() { return -1; }
void no_loadpalette(RGBcolor*, std::int32_t) {}
XYPair default_screen_size() { return {320, 200}; }
std::int32_t default_wait_for_key() { return wait_for_any_key(false, 4); }

constexpr ModalHooks kDefaults{page_zero,           no_dpage,       no_game,
                               no_palette,          no_loadpalette, default_screen_size,
                               default_wait_for_key};
ModalHooks g_hooks = kDefaults;

std::int32_t g_palette_depth = 0;
FlatColourState g_saved_flat;
std::vector<GfxioState> g_stack;
std::int32_t g_modal_screens = 0;
std::int32_t g_notification_depth = 0;

// A saved state that shows the palette gets library_master_palette again; otherwise all 256 screen
// entries become the saved flat colour and the state record is put back to match.
void restore_saved_palette() {
  if (g_saved_flat.shows_palette) {
    set_master_palette(library_master_palette());
    return;
  }
  RGBcolor* screen = screen_palette();
  std::fill(screen, screen + 256, g_saved_flat.colour);
  set_screen_palette_changed(true);
  flat_colour_state() = g_saved_flat;
}

void free_stack() { std::vector<GfxioState>().swap(g_stack); }

}  // namespace

void push_modal_palette() {
  // Only the step from 0 to 1 saves and loads. With a notification inside a pushed state the depth
  // goes 1, 2, 1, 0, so the inner push cannot overwrite the saved flat colour and just the last
  // pop restores it.
  if (++g_palette_depth != 1) return;
  g_saved_flat = flat_colour_state();
  if (g_hooks.game_running()) {
    RGBcolor pal[256];
    g_hooks.loadpalette(pal, g_hooks.palette_number());
    set_master_palette(pal);
  } else {
    set_master_palette(library_master_palette());
  }
}

void pop_modal_palette() {
  if (--g_palette_depth <= 0) restore_saved_palette();
}

std::int32_t modal_palette_depth() { return g_palette_depth; }

void push_gfxio_state() {
  g_stack.emplace_back();
  push_modal_palette();
  GfxioState& s = g_stack.back();
  s.cursor_visibility = get_cursorvisibility();
  show_mouse_cursor();
  g_modal_screens++;
  // Each setting is read before the call that changes it; the mappings must be copied before the
  // defaults replace them.
  s.key_mappings = active_input().keyboard.mappings;
  reset_keyboard_controls();
  SETKEYS(false);
  s.window_resizable = window_is_resizable() ? 1 : 0;
  XYPair size = g_hooks.game_screen_size();
  unlock_resolution(size.x, size.y);
  s.speed_control = speed_control() ? 1 : 0;
  set_speed_control(true);
  s.vpage = vpage;
  s.dpage = g_hooks.dpage();
}

void POP_GFXIO_STATE() {
  if (g_stack.empty()) {
    debug_at_errlvl(ErrorLevel::BugScreen, "POP_GFXIO_STATE: Unmatched call!");
    return;
  }
  GfxioState& s = g_stack.back();
  if (--g_palette_depth < 1) restore_saved_palette();
  setcursorvisibility(s.cursor_visibility);
  g_modal_screens--;
  active_input().keyboard.mappings = s.key_mappings;
  SETKEYS(false);
  // A window that was resizable before the push stays so. A fixed one first gets the game's size
  // back, if a game is running, and is then locked.
  if (!s.window_resizable) {
    if (g_hooks.game_running()) {
      XYPair size = g_hooks.game_screen_size();
      try_set_resolution(size.x, size.y);
    }
    lock_resolution();
  }
  set_speed_control(s.speed_control != 0);
  vpage = s.vpage;
  g_hooks.set_dpage(s.dpage);
  // s refers into the vector, so the entry may go only after its last field is read.
  g_stack.pop_back();
}

std::int32_t gfxio_stack_depth() { return static_cast<std::int32_t>(g_stack.size()); }
std::int32_t modal_screen_count() { return g_modal_screens; }

std::int32_t notification(const std::string& text) {
  // Five may be open at once. The sixth nested call is refused before it touches palette, cursor
  // or pages, so it has nothing to undo.
  if (g_notification_depth >= kMaxNotificationDepth) {
    report_engine_bug("notification() reentered excessively, with message:\n" + text);
    return 0;
  }
  g_notification_depth++;
  push_modal_palette();
  std::int32_t cursor = get_cursorvisibility();
  default_mouse_cursor();
  // The box goes on a copy, so the picture in vpage stays as it was.
  std::int32_t page = allocatepage();
  copy_page(vpage, page);
  centered_message_box(text, uilook_at(13), page, kCentred, -1, false, false, 1);
  setvispage(page, true);
  std::int32_t key = g_hooks.wait_for_key();
  freepage(page);
  pop_modal_palette();
  setcursorvisibility(cursor);
  g_notification_depth--;
  return key;
}

void set_modal_hooks(const ModalHooks& hooks) {
  ModalHooks h = hooks;
  hooks::fill_defaults(h, kDefaults, &ModalHooks::dpage, &ModalHooks::set_dpage, &ModalHooks::game_running,
                       &ModalHooks::palette_number, &ModalHooks::loadpalette, &ModalHooks::game_screen_size,
                       &ModalHooks::wait_for_key);
  g_hooks = h;
}

const ModalHooks& modal_hooks() { return g_hooks; }

void install_modal_hooks() {
  // Starts from the hooks in force so that the other message slots keep their values.
  MessageHooks h = message_hooks();
  h.notification = notification;
  set_message_hooks(h);
  set_core_startup_hook(CoreStartupStep::GfxioStateStack, free_stack);
  set_core_shutdown_hook(CoreShutdownStep::GfxioStateStack, free_stack);
}

// Forgets saved states without putting them back: palette, cursor and window stay as they are.
void reset_modal_state() {
  g_hooks = kDefaults;
  g_palette_depth = 0;
  g_saved_flat = FlatColourState{};
  free_stack();
  g_modal_screens = 0;
  g_notification_depth = 0;
}
