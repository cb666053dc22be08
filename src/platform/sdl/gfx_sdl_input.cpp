// The SDL backend's input: the event queue, key states, typed text, the
// mouse (a captured pointer moves a virtual position by relative motion),
// joysticks read on demand.
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/messages.h"
#include "core/strings.h"
#include "graphics/pages/gfxlib.h"
#include "platform/clipboard.h"
#include "platform/sdl/gfx_sdl.h"
#include "platform/sdl/sdl_internal.h"

namespace {

// Turns SDL's event queue and device state into the answers the engine's input table gives. The
// polling operations pump SDL, bring the mouse up to date and drain the queue through
// sdl_process_events, whose handlers record key states, typed text, clicks and wheel turns in the
// shared sdl state. Later queries read that state, and several clear what they report, so a key
// press is new in one query and merely held in the next. Pointer positions and limits are kept in
// screen pixels and divided by the screen zoom when the engine asks. Joysticks skip the queue: a
// query opens and reads the device itself.
std::string num(std::int64_t n) { return std::to_string(n); }
void debug(const std::string& text) { debug_at_errlvl(ErrorLevel::DebugLine, text); }
bool has_input_focus() { return SDL_WasInit(SDL_INIT_VIDEO) && (SDL_GetAppState() & SDL_APPINPUTFOCUS); }

XYPair window_centre() {
  return sdl.screen ? XYPair{sdl.screen->w / 2, sdl.screen->h / 2} : XYPair{0, 0};
}

// Both callers log before they change the state, so prev_keystate is the value from before the
// event.
std::string key_debug_fields(const SDL_keysym& k, std::int32_t scancode) {
  return num(k.sym) + " -> scan=" + num(scancode) + " (" + key_name_of_scancode(scancode, false) +
         ") char=" + num(k.unicode) + " prev_keystate=" + num(sdl.keybdstate[scancode]);
}

// Alt+Enter and Alt+F4 act at once, yet the key still runs on into the key states and typed text
// below, so the engine sees it as well.
void key_down(const SDL_keysym& k) {
  if (k.mod & KMOD_ALT) {
    if (k.sym == SDLK_RETURN) {
      sdl_setwindowed(sdl.windowed ? 0 : 1);
      // Read after the switch, because sdl_setwindowed goes back to the old mode when the new one
      // fails: 0 reports a window, -1 fullscreen.
      post_event(1, sdl.windowed ? 0 : -1, 0);
    } else if (k.sym == SDLK_F4) {
      backend_terminate_callback();
    }
  }
  const std::int32_t scancode = sdl_scancode_of_key(k.sym);
  // Drops the oldest characters so that unread text cannot grow without end: 127 stored units are
  // cut to 126, and the next line brings them to 127 at most.
  if (sdl.input_buffer.size() > 126) sdl.input_buffer.erase(0, sdl.input_buffer.size() - 126);
  if (k.unicode) sdl.input_buffer.push_back(static_cast<char16_t>(k.unicode));
  if (gfx_options().input_debug) debug("SDL_KEYDOWN " + key_debug_fields(k, scancode));
  if (scancode) {
    // Bit 0 means held, bit 1 newly pressed, bit 2 released since the last sdl_keybits. An idle
    // key goes from 0 to 3; a repeat leaves 1 at 1; a press on top of an unreported release turns
    // 4 into 5, which is reported as plain held.
    std::int32_t& state = sdl.keybdstate[scancode];
    // A repeat, or a press while a release is unreported, is no new press.
    state = state == 0 ? 3 : state | 1;
  }
}

void key_up(const SDL_keysym& k) {
  const std::int32_t scancode = sdl_scancode_of_key(k.sym);
  if (gfx_options().input_debug) debug("SDL_KEYUP " + key_debug_fields(k, scancode));
  // Clears the held bit but keeps an unreported press, so a tap that begins and ends between two
  // queries is not lost: 3 becomes 6, which sdl_keybits reports as 2.
  if (scancode) sdl.keybdstate[scancode] = (sdl.keybdstate[scancode] & 2) | 4;
}

// Called for changes of input focus. While the focus is away the system pointer is visible, and
// with a captured mouse it is put where the virtual position stood, so the handover shows no jump.
void focus_change(const SDL_ActiveEvent& a) {
  if (gfx_options().input_debug) debug("SDL_ACTIVEEVENT state=" + num(a.state) + " gain=" + num(a.gain));
  if (a.gain) {
    sdl_apply_cursor_visibility();
    if (sdl.mouse_captured) {
      int x, y;
      SDL_GetMouseState(&x, &y);
      // Both positions restart at the real pointer; otherwise the way it travelled outside the
      // window would count as motion at the next update.
      sdl.mouse = sdl.last_pointer = XYPair{x, y};
    }
  } else {
    SDL_ShowCursor(SDL_ENABLE);
    if (sdl.mouse_captured) {
      sdl_warp_mouse(sdl.mouse);
      SDL_PumpEvents();
    }
  }
}

// SDL's left, middle, right (bits 0, 1, 2) to the engine's left, right,
// middle; the wheel buttons are dropped.
std::int32_t engine_buttons(std::int32_t sdl_bits) {
  // Right alone, 4, becomes 2, and middle alone, 2, becomes 4; left stays 1.
  return (sdl_bits & 1) | ((sdl_bits & 4) ? 2 : 0) | ((sdl_bits & 2) ? 4 : 0);
}

// Answers the held buttons in SDL's bit order and refreshes sdl.mouse. Without input focus the
// position stays as it was. A free pointer is copied as it is; a captured one adds its movement
// since last_pointer to the virtual position.
std::int32_t update_mouse_buttons() {
  int x = 0, y = 0;
  const Uint8 buttons = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetMouseState(&x, &y) : 0;
  if (!has_input_focus()) return buttons;
  if (!sdl.mouse_captured) {
    sdl.mouse = XYPair{x, y};
    return buttons;
  }
  sdl.mouse.x += x - sdl.last_pointer.x;
  sdl.mouse.y += y - sdl.last_pointer.y;
  const int w = sdl.screen ? sdl.screen->w : 0, h = sdl.screen ? sdl.screen->h : 0;
  // The pointer may roam the middle quarter of each axis, 240 to 400 on a screen 640 wide. Beyond
  // that it goes back to the centre, so it does not stick at the window's edge, where relative
  // motion would stop.
  if (x < w * 3 / 8 || x > w * 5 / 8 || y < h * 3 / 8 || y > h * 5 / 8) {
    const XYPair c = window_centre();
    sdl_warp_mouse(c);
    SDL_PumpEvents();
    // The warp must not count as motion, so the next difference is taken from the centre. The
    // movement up to here was added above.
    sdl.last_pointer = c;
    if (gfx_options().input_debug) debug("gfx_sdl: clipped mouse warped");
  } else {
    sdl.last_pointer = XYPair{x, y};
  }
  // std::clamp needs a lower bound no greater than the upper one; the inner max keeps that true
  // for a reversed rectangle, which then pins the pointer to its left edge.
  sdl.mouse.x = std::clamp(sdl.mouse.x, sdl.mouserect_left, std::max(sdl.mouserect_left, sdl.mouserect_right));
  sdl.mouse.y = std::clamp(sdl.mouse.y, sdl.mouserect_top, std::max(sdl.mouserect_top, sdl.mouserect_bottom));
  return buttons;
}

// ---- The table's operations ----

void sdl_io_init() {}

void sdl_pollkeyevents() {
  if (sdl.screen && SDL_Flip(sdl.screen) != 0) debug(std::string("pollkeyevents: SDL_Flip failed: ") + SDL_GetError());
  clipboard_serve_requests();
  // SDL_GetMouseState answers from what the last pump gathered, so the pump comes before the mouse
  // update.
  SDL_PumpEvents();
  sdl_update_mouse();
  sdl_process_events();
}

void sdl_waitprocessing() {
  clipboard_serve_requests();
  SDL_PumpEvents();
  sdl_update_mouse();
  sdl_process_events();
}

// A query that consumes: new presses and releases are gone afterwards, and a second call without
// events in between reports held keys as 1. The caller's array must hold KEYBITS_SIZE entries.
void sdl_keybits(std::int32_t* keys) {
  const SDLMod mod = SDL_GetModState();
  // For Num Lock and Caps Lock bit 0 tells whether the lock is on, not whether the key is down;
  // the mask 6 keeps the press and release bits.
  sdl.keybdstate[69] = (sdl.keybdstate[69] & 6) | ((mod & KMOD_NUM) ? 1 : 0);
  sdl.keybdstate[58] = (sdl.keybdstate[58] & 6) | ((mod & KMOD_CAPS) ? 1 : 0);
  const bool debugging = gfx_options().input_debug;
  std::string msg;
  for (int i = 0; i < KEYBITS_SIZE; ++i) {
    keys[i] = sdl.keybdstate[i] & 3;
    // Leaves the held bit alone: 3 becomes 1, and a finished tap, 6, becomes 0.
    sdl.keybdstate[i] &= 1;
    if (debugging && keys[i])
      msg += "  key[" + num(i) + "](" + key_name_of_scancode(i, false) + ")=" + num(keys[i]);
  }
  if (!msg.empty()) debug("io_sdl_keybits returning:" + msg);
  // These three slots have no key of their own in the key table. They join the left and right
  // Shift, Alt and Ctrl, and must be filled after the loop, which writes them too.
  keys[97] = keys[42] | keys[54];
  keys[56] = keys[98] | keys[99];
  keys[29] = keys[100] | keys[101];
}

void sdl_updatekeys(std::int32_t*) {}

// With translation off, SDL leaves the unicode field of a key event 0, so key_down stores no text.
void sdl_enable_textinput(std::int32_t enable) {
  const int prev = SDL_EnableUNICODE(enable ? 1 : 0);
  if (gfx_options().input_debug) debug("SDL_EnableUNICODE(" + num(enable) + ") = " + num(prev) + " (prev state)");
}

void sdl_textinput(char16_t* buffer, std::int32_t capacity) {
  if (!buffer || capacity < 2) return;
  // The capacity is in bytes and includes the terminator: 10 bytes take four characters and the
  // closing zero, 2 bytes just the zero. Text that does not fit stays for the next call.
  const std::size_t n = std::min(sdl.input_buffer.size(), static_cast<std::size_t>(capacity / 2 - 1));
  std::copy_n(sdl.input_buffer.begin(), n, buffer);
  buffer[n] = 0;
  if (n && gfx_options().input_debug) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += buffer[i] < 256 ? static_cast<char>(buffer[i]) : '?';
    debug("io_sdl_textinput: " + text);
  }
  sdl.input_buffer.erase(0, n);
}

// The X display and window of the screen; false without them (no screen,
// or a video driver other than X11's).
bool x11_window(void** display, unsigned long* window) {
  if (!sdl.screen) return false;
  SDL_SysWMinfo info;
  // SDL wants the caller's version filled in before SDL_GetWMInfo, which refuses a structure
  // without it.
  SDL_VERSION(&info.version);
  if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) return false;
  *display = info.info.x11.display;
  *window = info.info.x11.window;
  return true;
}

char* sdl_get_clipboard_text() { return window_clipboard_get_text(x11_window); }
void sdl_set_clipboard_text(const char* text) { window_clipboard_set_text(x11_window, text); }

void do_nothing() {}
void remap_nothing(std::int32_t /*button*/, std::int32_t /*target*/) {}
std::int32_t answer_false() { return 0; }

// The wheel value is a running total that this leaves alone, while clicks are handed over once.
// Buttons include the clicks, so a press released before the query still shows as down one time.
// At zoom 2 a pointer at x 645 reports 322.
void sdl_mousebits(std::int32_t* x, std::int32_t* y, std::int32_t* wheel, std::int32_t* buttons,
                   std::int32_t* clicks) {
  const std::int32_t held = update_mouse_buttons();
  *x = sdl.mouse.x / sdl_screen_zoom();
  *y = sdl.mouse.y / sdl_screen_zoom();
  *wheel = sdl.mousewheel;
  *clicks = engine_buttons(sdl.mouseclicks);
  *buttons = engine_buttons(held) | *clicks;
  sdl.mouseclicks = 0;
}

// The wish is stored as well as applied, since a new screen mode and a return of focus apply it
// again.
void sdl_setmousevisibility(std::int32_t visibility) {
  sdl.cursor_visibility = visibility;
  sdl_apply_cursor_visibility();
}

void sdl_getmouse(std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*) {}

// A captured mouse has just its virtual position moved, and the next focused update clamps it into
// the limits. A free pointer is really moved, and not while another window has the focus.
void sdl_setmouse(std::int32_t x, std::int32_t y) {
  if (sdl.mouse_captured) {
    sdl.mouse = XYPair{x * sdl_screen_zoom(), y * sdl_screen_zoom()};
  } else if (has_input_focus()) {
    sdl_warp_mouse(XYPair{x * sdl_screen_zoom(), y * sdl_screen_zoom()});
    SDL_PumpEvents();
  }
}

void sdl_mouserect(std::int32_t x_min, std::int32_t x_max, std::int32_t y_min, std::int32_t y_max) {
  // The rectangle is kept in the engine's units, so sdl_apply_mouserect can work out the limits
  // again after a zoom change.
  sdl.requested_rect[0] = x_min;
  sdl.requested_rect[1] = x_max;
  sdl.requested_rect[2] = y_min;
  sdl.requested_rect[3] = y_max;
  // A left edge of 0 or more captures the mouse and -1 frees it. With the mouse already captured,
  // a new rectangle changes just the limits.
  if (!sdl.mouse_captured && x_min >= 0) {
    sdl.mouse_captured = true;
    int x = 0, y = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GetMouseState(&x, &y);
    sdl.mouse = XYPair{x, y};
    const XYPair c = window_centre();
    if (has_input_focus()) {
      sdl_warp_mouse(c);
      SDL_PumpEvents();
    }
    // Capture starts from the centre for relative motion, while sdl.mouse keeps the place where
    // the pointer was, so the engine sees no jump.
    sdl.last_pointer = c;
  } else if (sdl.mouse_captured && x_min == -1) {
    sdl.mouse_captured = false;
    if (SDL_WasInit(SDL_INIT_VIDEO))
      sdl_warp_mouse(sdl.mouse);
  }
  const std::int32_t zoom = sdl_screen_zoom();
  sdl.mouserect_left = x_min * zoom;
  // The limits are inclusive, so the last pixel of the enlarged column counts: an x_max of 319 at
  // zoom 2 gives 639, not 638.
  sdl.mouserect_right = (x_max + 1) * zoom - 1;
  sdl.mouserect_top = y_min * zoom;
  sdl.mouserect_bottom = (y_max + 1) * zoom - 1;
}

std::int32_t open_joystick(std::int32_t n) {
  SdlJoystick& j = sdl.joysticks[n];
  j.handle = SDL_JoystickOpen(n);
  if (!j.handle) {
    debug("Couldn't open joystick " + num(n) + ": " + SDL_GetError());
    return 1;
  }
  j.info = JoystickInfo{};
  j.info.structsize = 9;
  // The number goes up with each successful open, so a stick that is closed and opened again gets
  // a new id.
  j.info.instance_id = ++sdl.joysticks_opened;
  const char* name = SDL_JoystickName(n);
  std::snprintf(j.info.name, sizeof j.info.name, "%s", name ? name : "(NULL)");
  j.info.num_buttons = SDL_JoystickNumButtons(j.handle);
  j.info.num_axes = SDL_JoystickNumAxes(j.handle);
  j.info.num_hats = SDL_JoystickNumHats(j.handle);
  j.info.num_balls = SDL_JoystickNumBalls(j.handle);
  char line[200];
  std::snprintf(line, sizeof line, "Opened joystick %d %s (id %d) -- %d buttons %d axes %d hats %d balls", n,
                j.info.name, j.info.instance_id, j.info.num_buttons, j.info.num_axes, j.info.num_hats,
                j.info.num_balls);
  debug_at_errlvl(ErrorLevel::LogOnly, line);
  // Cut down after the log line, which thus shows the device's real counts. 32 buttons are what
  // the button mask holds, and the axis and hat loops of the reader run on these numbers.
  j.info.num_buttons = std::min(j.info.num_buttons, 32);
  j.info.num_axes = std::min(j.info.num_axes, 8);
  j.info.num_hats = std::min(j.info.num_hats, 4);
  return 0;
}

// Answers 0 for a reading, 1 when there is no such joystick or it does not open, and 3 without
// input focus. In the last case the info pointer is already set, but buttons, axes and hats are
// left untouched.
std::int32_t sdl_get_joystick_state(std::int32_t number, JoystickReading* reading) {
  if (number < 0 || number >= 8) return 1;
  SdlJoystick& j = sdl.joysticks[number];
  if (!j.handle) {
    if (!SDL_WasInit(SDL_INIT_JOYSTICK) || number >= SDL_NumJoysticks()) return 1;
    if (open_joystick(number)) return 1;
  }
  reading->info = &j.info;
  if (!has_input_focus()) return 3;
  reading->buttons_new = j.new_buttons;
  j.new_buttons = 0;
  reading->buttons_down = 0;
  for (int b = 0; b < j.info.num_buttons; ++b)
    if (SDL_JoystickGetButton(j.handle, b)) reading->buttons_down |= 1 << b;
  // Scales SDL's range to -1000..1000: 32767 gives 1000, 16384 gives 500 and -32768 gives -1000.
  for (int a = 0; a < j.info.num_axes; ++a)
    reading->axes[a] = std::max(-1000, SDL_JoystickGetAxis(j.handle, a) * 1000 / 32767);
  for (int h = 0; h < j.info.num_hats; ++h) {
    const Uint8 hat = SDL_JoystickGetHat(j.handle, h);
    // Directions combine as bits, so up and left together read 5.
    reading->hats[h] = ((hat & SDL_HAT_LEFT) ? 1 : 0) | ((hat & SDL_HAT_RIGHT) ? 2 : 0) | ((hat & SDL_HAT_UP) ? 4 : 0) |
                       ((hat & SDL_HAT_DOWN) ? 8 : 0);
  }
  if (gfx_options().input_debug) {
    std::string bits;
    for (int b = j.info.num_buttons - 1; b >= 0; --b) bits += (reading->buttons_down >> b & 1) ? '1' : '0';
    char piece[64];
    std::snprintf(piece, sizeof piece, "joy %d buttons: 0b%s", number, bits.c_str());
    std::string line = piece;
    for (int a = 0; a < j.info.num_axes; ++a) {
      std::snprintf(piece, sizeof piece, " axis%d: %6d", a, reading->axes[a]);
      line += piece;
    }
    for (int h = 0; h < j.info.num_hats; ++h) {
      std::snprintf(piece, sizeof piece, " hat%d: 0x%x", h, reading->hats[h]);
      line += piece;
    }
    for (int b = 0; b < j.info.num_balls; ++b) {
      int dx = 0, dy = 0;
      SDL_JoystickGetBall(j.handle, b, &dx, &dy);
      std::snprintf(piece, sizeof piece, " ball%d: %d,%d", b, dx, dy);
      line += piece;
    }
    // A stick at rest would fill the log with equal lines, so a line is written when it differs
    // from that joystick's last one.
    if (line != j.last_debug_line) {
      debug(line);
      j.last_debug_line = line;
    }
  }
  return 0;
}

// The joysticks a query would open or read: those open, and those SDL
// counts that are not open yet.
std::uint32_t sdl_joysticks_present() {
  std::uint32_t mask = 0;
  for (std::uint32_t n = 0; n < 8; ++n) mask |= std::uint32_t(sdl.joysticks[n].handle != nullptr) << n;
  // A count becomes that many low bits: 3 joysticks give 8 - 1 = 7. The clamp turns a negative
  // error answer into an empty mask.
  if (SDL_WasInit(SDL_INIT_JOYSTICK)) mask |= (1u << std::clamp(SDL_NumJoysticks(), 0, 8)) - 1;
  return mask;
}

}  // namespace

void sdl_process_events() {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_KEYDOWN: key_down(ev.key.keysym); break;
      case SDL_KEYUP: key_up(ev.key.keysym); break;
      case SDL_MOUSEBUTTONDOWN:
        // Button n sets bit n - 1, and the range check keeps the shift inside the integer. The
        // bits gather until sdl_mousebits takes them.
        if (ev.button.button >= 1 && ev.button.button <= 31) sdl.mouseclicks |= 1 << (ev.button.button - 1);
        // SDL 1.2 reports a wheel notch as a button press; each one moves the total by 120.
        if (ev.button.button == SDL_BUTTON_WHEELUP) sdl.mousewheel += 120;
        if (ev.button.button == SDL_BUTTON_WHEELDOWN) sdl.mousewheel -= 120;
        if (gfx_options().input_debug)
          debug("SDL_MOUSEBUTTONDOWN mouse " + num(ev.button.which) + " button " + num(ev.button.button) + " at " +
                num(ev.button.x) + "," + num(ev.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (gfx_options().input_debug)
          debug("SDL_MOUSEBUTTONUP   mouse " + num(ev.button.which) + " button " + num(ev.button.button) + " at " +
                num(ev.button.x) + "," + num(ev.button.y));
        break;
      case SDL_ACTIVEEVENT:
        // The state is a bit mask; changes that concern just the mouse focus or minimising are
        // passed over.
        if (ev.active.state & SDL_APPINPUTFOCUS) focus_change(ev.active);
        break;
      case SDL_QUIT:
        if (gfx_options().input_debug) debug("SDL_QUIT");
        backend_terminate_callback();
        break;
      case SDL_VIDEORESIZE: sdl_resize_event(ev.resize.w, ev.resize.h); break;
      default: break;
    }
  }
}

void sdl_update_mouse() { update_mouse_buttons(); }

void sdl_apply_cursor_visibility() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  // -1 shows the cursor, -2 shows it in a window but not in fullscreen, and other values hide it.
  const bool show = sdl.cursor_visibility == -1 || (sdl.cursor_visibility == -2 && sdl.windowed);
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void sdl_apply_mouserect() {
  sdl_mouserect(sdl.requested_rect[0], sdl.requested_rect[1], sdl.requested_rect[2], sdl.requested_rect[3]);
}

void sdl_close_joysticks() {
  const int n = std::min(SDL_NumJoysticks(), 8);
  for (int i = 0; i < n; ++i) {
    SdlJoystick& j = sdl.joysticks[i];
    if (j.handle) SDL_JoystickClose(j.handle);
    // Readings hand out a pointer to this info, so a holder of it can tell by the -1 that the
    // device was closed.
    j.info.instance_id = -1;
    j.handle = nullptr;
  }
}

void sdl_clear_keys() {
  for (std::int32_t& k : sdl.keybdstate) k = 0;
}

void sdl_fill_input_procs(BackendProcs& p) {
  p.io_init = sdl_io_init;
  p.io_pollkeyevents = sdl_pollkeyevents;
  p.io_waitprocessing = sdl_waitprocessing;
  p.io_keybits = sdl_keybits;
  p.io_updatekeys = sdl_updatekeys;
  p.io_enable_textinput = sdl_enable_textinput;
  p.io_textinput = sdl_textinput;
  p.io_get_clipboard_text = sdl_get_clipboard_text;
  p.io_set_clipboard_text = sdl_set_clipboard_text;
  p.io_show_virtual_keyboard = do_nothing;
  p.io_hide_virtual_keyboard = do_nothing;
  p.io_show_virtual_gamepad = do_nothing;
  p.io_hide_virtual_gamepad = do_nothing;
  p.io_remap_android_gamepad = remap_nothing;
  p.io_remap_touchscreen_button = remap_nothing;
  p.io_running_on_console = answer_false;
  p.io_running_on_ouya = answer_false;
  p.io_mousebits = sdl_mousebits;
  p.io_setmousevisibility = sdl_setmousevisibility;
  p.io_getmouse = sdl_getmouse;
  p.io_setmouse = sdl_setmouse;
  p.io_mouserect = sdl_mouserect;
  p.io_get_joystick_state = sdl_get_joystick_state;
  p.io_joysticks_present = sdl_joysticks_present;
}
