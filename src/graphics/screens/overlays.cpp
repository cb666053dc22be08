// What the library draws over every shown frame: the frame rate, the replay
// position, the overlay message, and for recordings the mouse marker and
// the keys being pressed.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "core/strings.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/gfxmath.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/relpos.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/pages_private.h"
#include "graphics/pages/timing.h"

namespace {

// Callers fill this through overlay_message(); draw_debug_overlays shows it until its expiry and
// then empties the text.
OverlayMessage g_message;
// Milliseconds each key stays listed after its press.
std::array<std::int32_t, 128> g_key_countdown{};

// Right/bottom edge of the object on the right/bottom edge of the extent,
// plus the offset.
constexpr std::int32_t far_edge(std::int32_t offset) { return RELPOS_UNIT * 8 + offset; }

std::int32_t ui(std::int32_t index) { return graphics_hooks().uilook(index); }

std::string one_decimal(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// Gives the shortest digits that read back as the same number: 1.0 becomes "1" and 0.5 stays
// "0.5". to_chars writes no terminating zero, so the length comes from res.ptr.
std::string plain_decimal(double v) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

// Never shortens: "12/3456" at width 9 gains two spaces, while longer text passes unchanged and
// pushes along whatever follows it.
std::string pad_right(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// Dividing by 1000.0 keeps the fraction for the rounding: 1600 ms shows as 2 seconds, not 1.
std::string duration_of_ms(std::int32_t ms) { return format_duration(round_to_int(ms / 1000.0), "%h:%M:%S"); }

std::string replay_position_text() {
  ReplayPosition r = gfxlib_hooks().replay_position();
  std::string text = "Pos: " + duration_of_ms(r.position_ms) + "/" + duration_of_ms(r.total_ms) + "  " +
                     pad_right(std::to_string(r.tick) + "/" + std::to_string(r.last_tick), 9);
  // repeat_index counts from 0, so the first of three repeats shows as "#1/3"; a single run shows
  // no number.
  if (r.repeat_count > 1) text += "#" + std::to_string(r.repeat_index + 1) + "/" + std::to_string(r.repeat_count);
  text += "\nSpeed: " + pad_right(plain_decimal(speed_factor()) + "x", 5) + "FPS:" + one_decimal(draw_fps()) +
          " [F1 for help]";
  return text;
}

bool never_listed(std::int32_t key) {
  switch (key) {
    case 97: case 56: case 29: case 119: case 120: case 58: case 69: case 70:
      return true;
    default:
      return false;
  }
}

bool modifier_key(std::int32_t key) {
  return key == 42 || key == 54 || key == 98 || key == 99 || key == 100 || key == 101;
}

std::string short_key_name(std::int32_t key) {
  std::string name = key_name_of_scancode(key, false);
  if (key == 75 || key == 77) return name;
  replace_substring(name, "Left", "L", -1, false);
  replace_substring(name, "Right", "R", -1, false);
  std::string out;
  for (char c : name)
    if (c != ' ') out += c;
  return out;
}

// Every call takes the elapsed time off the countdowns of released keys, so a second call for the
// same frame would make them vanish sooner.
std::string shown_keys_text() {
  const GfxLibHooks& hooks = gfxlib_hooks();
  bool replaying = hooks.replaying_input();
  std::int32_t elapsed = hooks.input_elapsed_ms();
  std::string first, second;
  for (std::int32_t key = 0; key < 128; key++) {
    std::int32_t state = replaying ? hooks.replayed_keyval(key) : hooks.real_keyval(key);
    bool held = state & 1;
    std::int32_t& countdown = g_key_countdown[std::size_t(key)];
    // A press stays listed for about 400 ms from its start. Held for 150 ms, it has 250 left;
    // after release, calls 50 ms apart bring that to 200, 150 and so on. A key held past 400 ms
    // goes as soon as it is released.
    if (held)
      countdown = std::max(0, 400 - hooks.key_down_ms(key));
    else
      countdown = std::max(0, countdown - elapsed);
    if (never_listed(key) || (!held && countdown <= 0)) continue;
    std::string name = short_key_name(key);
    if (!held) name = hooks.color_markup(name, 1);
    (modifier_key(key) ? first : second) += " " + name;
  }
  // Modifier keys lead, whatever their key codes. Each name was added with a space before it, so
  // the text starts with one that has to be cut off.
  std::string text = first + second;
  std::size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? "" : text.substr(start);
}

}  // namespace

OverlayMessage& overlay_message() { return g_message; }

void draw_debug_overlays(std::int32_t page) {
  Frame* f = page_frame(page);
  if (!f) return;
  const GfxLibHooks& hooks = gfxlib_hooks();
  bool position_shown = hooks.position_overlay_shown();
  std::int32_t mode = gfx_options().debug_overlay_mode;
  if (mode != 0) {
    std::string text = mode == 1 ? "Display:" + one_decimal(display_fps()) : "Draw:" + one_decimal(draw_fps());
    // The replay position box sits at the bottom of the frame, so the frame rate moves to the top
    // edge while that is shown.
    hooks.print_text_at(text + " FPS", far_edge(-14), position_shown ? 0 : far_edge(0), ui(13), page, false);
  }
  if (position_shown) {
    // Any timer value above 0 is past this expiry, so the position text is cleared by the first
    // call after the position overlay is switched off.
    g_message.expiry = 0.0;
    g_message.text = replay_position_text();
  } else if (gfx_timer() > g_message.expiry) {
    g_message.text.clear();
  }
  if (!g_message.text.empty())
    hooks.centered_message_box(g_message.text, ui(13), page, far_edge(-2), -1, true, false, 1);
}

void draw_recording_overlays(std::int32_t page) {
  Frame* f = page_frame(page);
  if (!f) return;
  const GfxOptions& opt = gfx_options();
  const GfxLibHooks& hooks = gfxlib_hooks();
  if (opt.show_mouse) {
    MouseOverlayState m = hooks.mouse_state();
    std::int32_t c = ui(ui_flash_toggle() ? 4 : 3);
    // The two bars make a 9 by 9 cross centred on the pointer. The 3 by 3 button marks sit above
    // its side arms, at x - 3 to x - 1 and x + 1 to x + 3, so they never cover it.
    rectangle(m.pos.x - 4, m.pos.y, 9, 1, c, page);
    rectangle(m.pos.x, m.pos.y - 4, 1, 9, c, page);
    if (m.buttons & 1) rectangle(m.pos.x - 3, m.pos.y - 3, 3, 3, c, page);
    if (m.buttons & 2) rectangle(m.pos.x + 1, m.pos.y - 3, 3, 3, c, page);
  }
  if (opt.show_keys && hooks.video_recorder_active()) {
    std::string text = shown_keys_text();
    if (!text.empty()) {
      std::int32_t w = hooks.text_width(text, 0, true);
      // The text ends one pixel short of the right edge, so w + 2 leaves a pixel on both sides: on
      // a 320 pixel frame, a 50 pixel text gets a box from 268 to 319.
      rectangle(f->w - (w + 2), 0, w + 2, 10, ui(0), page);
      hooks.print_text_at(text, far_edge(-1), 0, ui(13), page, true);
    }
  }
}

void reset_overlay_state() {
  g_message = OverlayMessage{};
  g_key_countdown.fill(0);
}
