/*
 * Collects the text typed in a tick and carries the pointer, touch and markup helpers of the input
 * layer. Typed text comes from the backend as 16-bit units and is reduced to single-byte
 * characters, or is worked out from key presses through built-in US tables; during a replay,
 * readers get the recorded text instead. Pointer confinement keeps its rectangle and two flags in
 * shared state, so that the user can free the pointer and a later call can confine it again. The
 * markup search uses 1-based positions and is the base for collecting tags.
 */
#include "graphics/input/text_input.h"

#include "core/helpers.h"
#include "core/messages.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyarrays.h"
#include "graphics/input/keyqueries.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/pages.h"
#include "graphics/text/fonts.h"
#include "graphics/text/text_layout.h"

namespace {

enum : std::int32_t {
  scCtrl = 29, scNumpadAsterisk = 55, scCapsLock = 58, scNumLock = 69, scNumpadMinus = 74, scNumpadPlus = 78,
  scSpace = 57, scShift = 97, scNumpadSlash = 102, scAlt = 119,
};

// The US layout for set-1 scancodes 0 .. 53, unshifted and shifted; a space
// marks a key without a character.
constexpr char kPlain[] = "  1234567890-=  qwertyuiop[]  asdfghjkl;'` \\zxcvbnm,./";
constexpr char kShifted[] = "  !@#$%^&*()_+  QWERTYUIOP{}  ASDFGHJKL:\"~ |ZXCVBNM<>?";
// The scancode is the index, as in kPlain[16] == 'q'; 54 characters and the closing zero make 55.
// A lost or added character would shift the keys after it.
static_assert(sizeof kPlain == 55 && sizeof kShifted == 55);
constexpr char kKeypad[] = "789 456 1230.";  // scancodes 104 .. 116

// Row 2 and 3 (Alt, Alt+Shift): the keys with a plain character, in
// ascending order, give 130 .. 176 and 177 .. 223.
struct AltRows {
  // Keys without a character keep 0, which text_from_keys leaves out.
  unsigned char alt[54] = {}, alt_shift[54] = {};
  constexpr AltRows() {
    // Counts only keys that have a character. '1' is the first and gives 130 and 177; 'q' has
    // twelve before it and gives 142 and 189; the 47th, '/', gives 176 and 223.
    int n = 0;
    for (int sc = 0; sc < 54; sc++)
      if (kPlain[sc] != ' ') {
        alt[sc] = static_cast<unsigned char>(130 + n);
        alt_shift[sc] = static_cast<unsigned char>(177 + n);
        n++;
      }
  }
};
constexpr AltRows kAltRows;

bool letter_key(std::int32_t sc) {
  // The three letter rows: 10 + 9 + 7 scancodes. Caps Lock must not touch the digits and signs
  // around them.
  return (sc >= 16 && sc <= 25) || (sc >= 30 && sc <= 38) || (sc >= 44 && sc <= 50);
}

std::int32_t real_key(std::int32_t sc) { return KEYVAL_EX(sc, 0, 0, true); }

// The last rectangle asked for under fb or sdl, kept after a release so that
// restore_mouse_confinement can use it again.
struct Confinement {
  bool wanted = false;
  bool freed_by_user = false;
  std::int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};
Confinement g_confine;
bool g_text_input_warned = false;

}  // namespace

std::string text_from_keys() {
  std::string out;
  if (real_key(scCtrl) != 0) return out;
  bool alt = real_key(scAlt) & 1, shift = real_key(scShift) & 1;
  bool caps = real_key(scCapsLock) != 0;
  for (std::int32_t sc = 0; sc < 54; sc++) {
    // A value of 1 means the key is only held; 2 and above carry a press to type. The characters
    // come out in scancode order, not in the order pressed.
    if (real_key(sc) < 2) continue;
    bool row_shift = shift;
    // Caps Lock turns Shift round for letters only: with both, Q gives 'q' while 1 still gives
    // '!'. It has no effect on the Alt rows.
    if (!alt && caps && letter_key(sc)) row_shift = !row_shift;
    char c = alt ? char(row_shift ? kAltRows.alt_shift[sc] : kAltRows.alt[sc])
                 : (row_shift ? kShifted[sc] : kPlain[sc]);
    if (c != ' ' && c != 0) out += c;
  }
  // Handled apart because a space in the tables means that the key has no character.
  if (real_key(scSpace) >= 2) out += ' ';
  // Num Lock and Shift cancel each other: the keypad types when exactly one of them is on.
  if (bool(real_key(scNumLock) & 1) != shift) {
    auto add = [&out](std::int32_t sc, char c) {
      if (real_key(sc) >= 2) out += c;
    };
    add(scNumpadAsterisk, '*');
    add(scNumpadMinus, '-');
    add(scNumpadPlus, '+');
    if (backend_name() != "fb") add(scNumpadSlash, '/');
    for (std::int32_t sc = 104; sc <= 116; sc++)
      if (kKeypad[sc - 104] != ' ') add(sc, kKeypad[sc - 104]);
  }
  return out;
}

std::string read_tick_text() {
  if (gfx_options().native_text_input_disabled || !backend_has_textinput()) return text_from_keys();
  // Room for 64 units and the closing zero that backend_textinput guarantees, so the scans below
  // end.
  char16_t wide[65];
  backend_textinput(wide, 65);
  // Stays true for empty text, so Alt+key still goes through the key tables when the backend
  // delivered nothing.
  bool only_ascii = true;
  for (const char16_t* c = wide; *c; c++)
    if (*c > 127) only_ascii = false;
  // Alt+key types the font's extended characters.
  if (only_ascii && (real_input().keyboard.keybits[scAlt] & 1)) return text_from_keys();
  // Must follow the Alt test, or an Alt+key without backend text would be lost.
  if (!wide[0]) return {};
  // With 160, codes 161 to 255 pass unchanged; with 255 that range is empty and they become '?'.
  // So 233 is kept in the first case and replaced in the second.
  std::int32_t limit = current_font_bitmap()[0] == 1 ? 160 : 255;
  std::string out;
  for (const char16_t* p = wide; *p; p++) {
    std::int32_t c = *p;
    // These are dropped without a trace, whereas other characters that cannot be shown leave a
    // '?'. A character made of two 16-bit units leaves two.
    if (c == 127 || c == 304 || (c >= 0xF700 && c <= 0xF746) || c < 32) continue;
    if (c <= 126 || (c > limit && c <= 255))
      out += char(c);
    else
      out += '?';
  }
  return out;
}

std::string getinputtext() {
  // Comes first, so a replay neither logs the warning nor changes its flag.
  if (gfxlib_hooks().replaying_input()) return replayed_input().keyboard.text;
  if (!gfx_options().native_text_input_disabled) {
    if (!text_input_enabled()) {
      // The first read without text input is silent, so only a screen that
      // keeps forgetting to ask SETKEYS for it shows up in the log.
      if (g_text_input_warned) debug_at_errlvl(ErrorLevel::LogOnly, "getinputtext: not enabled");
      g_text_input_warned = true;
    } else {
      // Enabling text input makes the next read without it silent again.
      g_text_input_warned = false;
    }
  }
  return real_input().keyboard.text;
}

void setcursorvisibility(std::int32_t state) {
  if (state != -1 && state != 0 && state != -2) {
    debug_at_errlvl(ErrorLevel::BugScreen, "Bad setcursorvisibility(" + std::to_string(state) + ") call");
    return;
  }
  // The stored value is what get_cursorvisibility answers, so it is set only after the check.
  set_stored_mouse_visibility(state);
  backend_setmousevisibility(state);
}
void show_mouse_cursor() { setcursorvisibility(-1); }
void hidemousecursor() { setcursorvisibility(0); }
void default_mouse_cursor() { setcursorvisibility(-2); }
std::int32_t get_cursorvisibility() { return stored_mouse_visibility(); }

void set_mouse_capture(std::int32_t x_min, std::int32_t x_max, std::int32_t y_min, std::int32_t y_max) {
  bool releasing = x_min == -1 && x_max == -1 && y_min == -1 && y_max == -1;
  std::string backend = backend_name();
  if (backend == "fb" || backend == "sdl") {
    if (releasing) {
      g_confine.wanted = false;
      show_window_title(window_title());
    } else {
      // A new rectangle also clears freed_by_user: asking for confinement again overrides the
      // user's release.
      g_confine = Confinement{true, false, x_min, x_max, y_min, y_max};
      show_window_title(window_title() + " (ScrlLock to free mouse)");
    }
  }
  gated_mouserect(x_min, x_max, y_min, y_max);
  if (releasing) return;
  // Pulls the stored position into the rectangle at once: with x from 10 to 300, an x of 5 becomes
  // 10.
  XYPair& pos = get_mouse_state().position;
  pos.x = pos.x < x_min ? x_min : pos.x > x_max ? x_max : pos.x;
  pos.y = pos.y < y_min ? y_min : pos.y > y_max ? y_max : pos.y;
}

bool mouse_confinement_wanted() { return g_confine.wanted; }

void release_mouse_confinement() {
  set_mouse_capture(-1, -1, -1, -1);
  // Must follow the release, which clears wanted under fb and sdl. The release leaves the
  // rectangle in place.
  g_confine.wanted = true;
  g_confine.freed_by_user = true;
}

void restore_mouse_confinement() {
  // Under fb and sdl the call clears freed_by_user, so further clicks do nothing until the next
  // release.
  if (g_confine.wanted && g_confine.freed_by_user)
    set_mouse_capture(g_confine.xmin, g_confine.xmax, g_confine.ymin, g_confine.ymax);
}

void show_virtual_keyboard() {
  debug_at_errlvl(ErrorLevel::LogOnly, "show_virtual_keyboard");
  backend_show_virtual_keyboard();
}
void hide_virtual_keyboard() {
  debug_at_errlvl(ErrorLevel::LogOnly, "hide_virtual_keyboard");
  backend_hide_virtual_keyboard();
}
void show_virtual_gamepad() { backend_show_virtual_gamepad(); }
void hide_virtual_gamepad() { backend_hide_virtual_gamepad(); }
void remap_android_gamepad(std::int32_t button, std::int32_t target) { backend_remap_android_gamepad(button, target); }
void remap_touchscreen_button(std::int32_t button, std::int32_t target) {
  backend_remap_touchscreen_button(button, target);
}

std::int32_t report_system_error(const std::string& message) {
  // Fetched before the logging, which could itself change the system's last error.
  std::string why = errno_text();
  report_source_error(ErrorLevel::LogOnly, nullptr, 0, "%s: %s", message.c_str(), why.c_str());
  return -1;
}

std::string color_markup(const std::string& text, std::int32_t colour) {
  return "${K" + std::to_string(colour) + "}" + text + "${K-1}";
}
std::string background_markup(const std::string& text, std::int32_t colour) {
  return "${KB" + std::to_string(colour) + "}" + text + "${KB-1}";
}

bool find_next_markup_tag(const std::string& text, std::int32_t& position, std::int32_t& tag_end) {
  std::int32_t len = std::int32_t(text.size());
  // Keeps the "$" and the following character inside the text; a position below 1 finds nothing.
  while (position >= 1 && position < len - 2) {
    std::size_t at = std::size_t(position - 1);
    if (text[at] != '$' || text[at + 1] != '{') {
      position++;
      continue;
    }
    MarkupTag tag;
    if (!parse_markup_tag(text, at, tag)) return false;
    // Turns the parser's 0-based end into a 1-based position. In "a${LM}b" the tag starts at
    // position 2 and tag_end is 7.
    tag_end = std::int32_t(tag.end) + 1;
    debug_at_errlvl(ErrorLevel::DebugLine, "at " + std::to_string(position) + " tagend " + std::to_string(tag_end));
    std::int32_t n = tag.value;
    bool valid = (tag.name == "F" && n >= -1 && n < FONT_SLOTS) || ((tag.name == "K" || tag.name == "KB") && n <= 255) ||
                 (tag.name == "KP" && n >= 0 && n <= graphics_hooks().highest_sprite_palette()) ||
                 tag.name == "LM" || tag.name == "RM";
    if (valid) return true;
    // Goes on behind the rejected tag instead of searching inside it.
    position = tag_end;
  }
  return false;
}

std::string collect_markup_tags(const std::string& text) {
  std::string tags;
  std::int32_t position = 1, tag_end = 0;
  while (find_next_markup_tag(text, position, tag_end)) {
    tags += text.substr(std::size_t(position - 1), std::size_t(tag_end - position));
    // Without this step the same tag would be found again without end. From "a${K4}b${K-1}" the
    // result is "${K4}${K-1}".
    position = tag_end;
  }
  return tags;
}

void reset_text_input() {
  g_confine = Confinement{};
  g_text_input_warned = false;
}
