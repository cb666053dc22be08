// The fb backend's input: the library's events, the keys the polling thread
// reads, typed text, the mouse and joysticks.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/messages.h"
#include "core/strings.h"
#include "graphics/pages/gfxlib.h"
#include "platform/clipboard.h"
#include "platform/fb/fb_internal.h"
#include "platform/fb/gfx_fb.h"

namespace {

std::string num(std::int64_t n) { return std::to_string(n); }
void log_line(const std::string& text) { debug_at_errlvl(ErrorLevel::LogOnly, text); }

// Prefers the callback given to gfx_init and falls back to the general one while none is set.
void terminate() {
  if (fbs.terminate)
    fbs.terminate();
  else
    backend_terminate_callback();
}

void log_key_event(const char* what, const FbEvent& ev) {
  log_line(std::string(what) + " scan=" + num(ev.scancode) + " (" + key_name_of_scancode(ev.scancode, false) +
           ") ascii=" + num(ev.ascii));
}

// The library gives a keypad key and the matching cursor key the same
// scancode; the keypad one carries a character, and goes to the engine's
// numpad scancodes 104 to 116.
void record_key_event(const FbEvent& ev, std::int32_t value) {
  switch (ev.scancode) {
    case 71: case 72: case 73: case 75: case 76: case 77: case 79: case 80: case 81: case 82: case 83:
      // Scancode 71 with a character is stored at 71 + 33 = 104, and without one at 71; 83
      // likewise goes to 116 or 83. Other keys are not recorded here, because fb_updatekeys asks
      // the library for them directly.
      fbs.keyevents[ev.ascii ? ev.scancode + 33 : ev.scancode] = value;
      break;
    default: break;
  }
}

void fb_io_do_nothing() {}

void fb_pollkeyevents() {
  clipboard_serve_requests();
  fb_process_events();
}

// The library in use when the call comes.
bool window_handle(void** display, unsigned long* window) { return fbl().window_handle(display, window); }
char* fb_get_clipboard_text() { return window_clipboard_get_text(window_handle); }
void fb_set_clipboard_text(const char* text) { window_clipboard_set_text(window_handle, text); }

// Sets bit 8 in the entry of each key that is down and leaves the other bits alone. The order
// matters: events are processed first because the recorded keys come from them, then the direct
// keys, then the combined ones, then the values from the operating system.
void fb_updatekeys(std::int32_t* keys) {
  // The polling thread: requests for our selection are answered within a poll.
  clipboard_serve_requests();
  fb_process_events();
  const FbLibrary& lib = fbl();
  for (std::int32_t sc = 1; sc < KEYBITS_SIZE; ++sc) {
    bool down = false;
    // key_down can't tell a keypad key from the cursor key sharing its scancode, so the shared
    // codes are read from the recorded events instead. 74 and 78 lie within that range but are not
    // shared, and so are asked for directly.
    if ((sc <= 70) || sc == 74 || sc == 78 || (sc >= 84 && sc <= 93))
      down = lib.key_down(sc);
    else if ((sc >= 71 && sc <= 83) || (sc >= 104 && sc <= 116 && sc != 109))
      down = fbs.keyevents[sc] != 0;
    else if (sc == 109)
      down = lib.key_down(76);
    if (down) keys[sc] |= 8;
  }
  // Entries 97 to 103 mirror other keys, so this must follow the loop that fills their sources. 97
  // is down when either 42 or 54 is, while 98 and 99 both follow 56.
  auto copy_down = [keys](std::int32_t to, std::int32_t from) {
    if (keys[from] & 8) keys[to] |= 8;
  };
  copy_down(97, 42);
  copy_down(97, 54);
  copy_down(98, 56);
  copy_down(99, 56);
  copy_down(100, 29);
  copy_down(101, 29);
  copy_down(102, 53);
  copy_down(103, 28);
  // Unlike the steps above, this also clears the bit, so it replaces whatever the loop found. For
  // 69 and 70 the entry therefore tells whether the toggle is on, not whether the key is pressed.
  auto from_os = [keys](std::int32_t sc, bool on) { keys[sc] = (keys[sc] & ~8) | (on ? 8 : 0); };
  from_os(70, lib.lock_key_on(70));
  from_os(69, lib.lock_key_on(69));
  from_os(109, lib.os_key_held(109));
  from_os(117, lib.os_key_held(117));
  from_os(118, lib.os_key_held(118));
}

void fb_textinput(char16_t* buffer, std::int32_t capacity) {
  // Capacity is in bytes, and below 2 not even the terminator fits.
  if (!buffer || capacity < 2) return;
  // One 16-bit unit is kept for the terminator: 16 bytes hold 8 units, so at most 7 characters are
  // handed over.
  const std::size_t n = std::min(fbs.pending_text.size(), static_cast<std::size_t>(capacity / 2 - 1));
  // Going through unsigned char stops sign extension where char is signed: 0xE9 must become
  // 0x00E9, not 0xFFE9.
  for (std::size_t i = 0; i < n; ++i) buffer[i] = static_cast<unsigned char>(fbs.pending_text[i]);
  buffer[n] = 0;
  // Only what was delivered is removed; the rest waits for the next call.
  fbs.pending_text.erase(0, n);
}

// Reports the mouse in page pixels. While the pointer is outside the window, the position, wheel
// and buttons last seen are reported again.
void fb_getmouse(std::int32_t* x, std::int32_t* y, std::int32_t* wheel, std::int32_t* buttons) {
  std::int32_t window_x = 0, window_y = 0, notches = 0, held = 0;
  if (fbl().get_mouse(&window_x, &window_y, &notches, &held)) {
    fbs.ws.mouse_over = -1;
    if (fbs.mouse_captured) {
      // std::clamp requires its low bound not to exceed the high one; the max ensures that,
      // collapsing an inverted rectangle onto its left or top edge.
      const std::int32_t cx = std::clamp(window_x, fbs.rect_left, std::max(fbs.rect_left, fbs.rect_right));
      const std::int32_t cy = std::clamp(window_y, fbs.rect_top, std::max(fbs.rect_top, fbs.rect_bottom));
      // The pointer is moved only if it had left the rectangle, and the clamped position is used
      // at once instead of waiting for the next query.
      if (cx != window_x || cy != window_y) fbl().set_mouse(cx, cy);
      window_x = cx;
      window_y = cy;
    }
    // With zoom 2 and offset 20, window position 100, 60 becomes 50, 20. Above the picture y turns
    // negative: row 5 gives -15 / 2 = -7.
    fbs.mouse_x = window_x / fbs.zoom;
    fbs.mouse_y = (window_y - fbs.border_offset) / fbs.zoom;
    fbs.mouse_wheel = notches * 120;
    fbs.mouse_buttons = held;
  } else {
    fbs.ws.mouse_over = 0;
  }
  *x = fbs.mouse_x;
  *y = fbs.mouse_y;
  *wheel = fbs.mouse_wheel;
  *buttons = fbs.mouse_buttons;
}

// The inverse of the conversion in fb_getmouse, landing on the top left window pixel of the
// enlarged page pixel.
void fb_setmouse(std::int32_t x, std::int32_t y) { fbl().set_mouse(x * fbs.zoom, y * fbs.zoom + fbs.border_offset); }

void fb_mouserect(std::int32_t x_min, std::int32_t x_max, std::int32_t y_min, std::int32_t y_max) {
  fbs.rect_left = x_min * fbs.zoom;
  // Reaches the last window pixel of the enlarged page pixel: x_max 319 at zoom 2 gives 639.
  fbs.rect_right = (x_max + 1) * fbs.zoom - 1;
  fbs.rect_top = y_min * fbs.zoom + fbs.border_offset;
  fbs.rect_bottom = (y_max + 1) * fbs.zoom - 1 + fbs.border_offset;
  // A negative x_min ends the capture and frees the pointer.
  fbs.mouse_captured = x_min >= 0;
  fbl().confine_cursor(fbs.mouse_captured);
}

// The setting is stored because it has to be applied again after a screen is opened and when focus
// returns.
void fb_setmousevisibility(std::int32_t visibility) {
  fbs.cursor_visibility = visibility;
  fb_apply_cursor_visibility();
}

// Answers 0 for a reading, -1 for the first reading of a new joystick, 1 when there is none, 2
// when a known one has gone and 3 without focus.
std::int32_t fb_get_joystick_state(std::int32_t number, JoystickReading* reading) {
  if (!fbs.ws.focused) return 3;
  if (number < 0 || number > 15) return 1;
  std::int32_t buttons = 0;
  float axes[8];
  if (!fbl().read_joystick(number, &buttons, axes)) {
    // A loss is reported once: forgetting the joystick here makes the next query answer 1.
    if (fbs.joystick_seen[number]) {
      fbs.joystick_seen[number] = 0;
      fbs.joystick_seen_mask &= ~(1u << number);
      return 2;
    }
    return 1;
  }
  JoystickInfo& info = fbs.joystick_info[number];
  // Points into the shared array, so the next successful query for this number overwrites what the
  // caller sees.
  reading->info = &info;
  info = JoystickInfo{};
  info.structsize = 9;
  const bool debugging = gfx_options().input_debug;
  for (int i = 0; i < 8; ++i) {
    const float v = axes[i];
    // Missing axes leave no gap: if only 0 and 3 exist, they fill slots 0 and 1.
    if (v == FB_NO_AXIS) continue;
    if (debugging) log_line("ax " + num(number) + " " + std::to_string(v));
    if (i < 6) {
      // Scaled to thousandths, so 0.5 becomes 500.
      reading->axes[info.num_axes++] = static_cast<std::int32_t>(std::nearbyint(v * 1000.0f));
    } else {
      // Axes 6 and 7 become direction bits: negative sets 1 or 4, positive 2 or 8, so both
      // negative give 5. Bits are only added, so the caller must pass hats[0] cleared.
      if (v < 0) reading->hats[0] |= i == 6 ? 1 : 4;
      if (v > 0) reading->hats[0] |= i == 6 ? 2 : 8;
      info.num_hats = 1;
    }
  }
  reading->buttons_down = buttons;
  std::int32_t answer = 0;
  if (!fbs.joystick_seen[number]) {
    // Numbers start at 1 because 0 means not seen. A joystick that comes back gets a fresh number,
    // not its old one.
    fbs.joystick_seen[number] = ++fbs.joysticks_seen;
    fbs.joystick_seen_mask |= 1u << number;
    answer = -1;
  }
  info.instance_id = fbs.joystick_seen[number];
  return answer;
}

// The joysticks the library finds, and those it no longer finds that a
// query has still to count as lost.
std::uint32_t fb_joysticks_present() {
  if (!fbs.ws.focused) return 0;
  const FbLibrary& lib = fbl();
  return fbs.joystick_seen_mask | (lib.joysticks_present ? lib.joysticks_present() : 0xFFFF);
}

}  // namespace

// Empties both queues of the library, so whichever caller comes first takes the events; results
// are kept in fbs for the other input functions.
void fb_process_events() {
  const FbLibrary& lib = fbl();
  const bool debugging = gfx_options().input_debug;
  FbEvent ev;
  while (lib.next_event(&ev)) {
    switch (ev.type) {
      case FB_EVENT_KEY_PRESS:
        if (debugging) log_key_event("EVENT_KEY_PRESS", ev);
        if (ev.ascii) fbs.pending_text += static_cast<char>(ev.ascii);
        record_key_event(ev, 8);
        break;
      // A repeat adds text but leaves the key state alone, which the press has already set.
      case FB_EVENT_KEY_REPEAT:
        if (debugging) log_key_event("EVENT_KEY_REPEAT", ev);
        if (ev.ascii) fbs.pending_text += static_cast<char>(ev.ascii);
        break;
      case FB_EVENT_KEY_RELEASE:
        if (debugging) log_key_event("EVENT_KEY_RELEASE", ev);
        record_key_event(ev, 0);
        break;
      case FB_EVENT_WINDOW_GOT_FOCUS:
        if (debugging) log_line("EVENT_WINDOW_GOT_FOCUS");
        fb_apply_cursor_visibility();
        fbs.ws.focused = -1;
        break;
      case FB_EVENT_WINDOW_LOST_FOCUS:
        if (debugging) log_line("EVENT_WINDOW_LOST_FOCUS");
        // Shown regardless of the stored setting, which is applied again when focus returns.
        lib.show_cursor(true);
        fbs.ws.focused = 0;
        break;
      default:
        if (debugging) log_line("EVENT " + num(ev.type) + " " + num(ev.scancode));
        break;
    }
  }
  // Bounds the text when nobody collects it, keeping the newest: of 130 characters the oldest 2
  // go.
  if (fbs.pending_text.size() > 128) fbs.pending_text.erase(0, fbs.pending_text.size() - 128);
  while (const std::int32_t code = lib.next_key_code())
    if (code == 256 || code == FB_KEY_CLOSE) terminate();
  // Tests held keys rather than an event, so each call made while both are down asks again.
  if (lib.key_down(56) && lib.key_down(62)) terminate();
}

// Only -1 shows the cursor; any other value hides it.
void fb_apply_cursor_visibility() { fbl().show_cursor(fbs.cursor_visibility == -1); }

void fb_fill_input_procs(BackendProcs& p) {
  p.io_init = fb_io_do_nothing;
  p.io_waitprocessing = fb_io_do_nothing;
  p.io_show_virtual_keyboard = fb_io_do_nothing;
  p.io_hide_virtual_keyboard = fb_io_do_nothing;
  p.io_pollkeyevents = fb_pollkeyevents;
  p.io_updatekeys = fb_updatekeys;
  p.io_textinput = fb_textinput;
  p.io_get_clipboard_text = fb_get_clipboard_text;
  p.io_set_clipboard_text = fb_set_clipboard_text;
  p.io_getmouse = fb_getmouse;
  p.io_setmouse = fb_setmouse;
  p.io_mouserect = fb_mouserect;
  p.io_setmousevisibility = fb_setmousevisibility;
  p.io_get_joystick_state = fb_get_joystick_state;
  p.io_joysticks_present = fb_joysticks_present;
}
