/*
 * Changes numbers and flags in place from keys, wheel, typed text and clipboard chords. The
 * integer editor takes a step first and otherwise edits the digits of the magnitude, with the sign
 * kept apart. The decimal editor works on a percentage text that must survive between calls, so
 * that unfinished input such as a trailing point isn't lost. That text, and the address of the
 * variable it belongs to, live in editor_typing(), while the two clipboards are kept here and
 * shared by the editors of each kind.
 */
#include "menus/value_editors.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/messages.h"
#include "core/numeric.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/input/text_input.h"
#include "menus/captions.h"
#include "menus/menu_nav.h"
#include "menus/menu_typing.h"

namespace {

using std::int32_t;
using std::int64_t;

constexpr int32_t kBackspace = 14, kMinus = 12, kPlus = 13, kNumpadMinus = 74, kNumpadPlus = 78, kShift = 97;
constexpr int32_t kLeft = -4, kRight = -5;
// The digits 1-9 and 0 of the main row, then the keypad's 0-9.
constexpr int32_t kMainDigits[10] = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr int32_t kPadDigits[10] = {115, 112, 113, 114, 108, 109, 110, 104, 105, 106};

int64_t g_int_clipboard = 0;
double g_float_clipboard = 0.0;

// A keyval of 1 isn't enough to fire, and key 0 means that no key was assigned.
bool fired(int32_t key) { return key != 0 && keyval(key) > 1; }
bool minus_fired() { return fired(kMinus) || fired(kNumpadMinus); }
bool plus_fired() { return fired(kPlus) || fired(kNumpadPlus); }

// Upper bound first.
template <class T>
T clamped(T value, T min, T max) {
  return value > max ? max : value < min ? min : value;
}

int32_t wheel_notches(bool always) {
  const MouseState& mouse = get_mouse_state();
  return always || (mouse.held & 2) ? mouse.wheel_steps : 0;
}

// Digits past the range saturate instead of overflowing.
int64_t appended(int64_t var, int32_t digit) {
  constexpr int64_t most = std::numeric_limits<int64_t>::max();
  // The limit is tested by division before anything is multiplied, so the product can't overflow.
  // The caller passes a magnitude, never a negative number: 12 and digit 3 give 123.
  return var > (most - digit) / 10 ? most : var * 10 + digit;
}

double number_value(const std::string& text) {
  double value = 0.0;
  const char* begin = text.data();
  // std::from_chars doesn't accept a leading plus. It stops at the first character that doesn't
  // fit, and text without a number leaves value at 0.
  if (!text.empty() && *begin == '+') ++begin;
  std::from_chars(begin, text.data() + text.size(), value);
  return value;
}

// Half a unit in the given decimal place, in percentage points: 2 digits give 0.005. Smaller
// differences count as rounding.
double unit_of(int32_t digits) { return 0.5 * std::pow(0.1, digits); }

bool float_edit(double& var, const void* identity, std::string& text, double min, double max, int32_t digits,
                bool return_on_text_change) {
  EditorTyping& typing = editor_typing();
  // The address of the variable tells whether the stored text is still about the same value.
  if (identity != typing.edited_float) typing.float_typing_text.clear();
  if (text.empty()) text = typing.float_typing_text;
  const double old = var;
  const std::string incoming = text;

  // The text is kept while it still matches var, so typing can go on from "50."; if var is 0.5 and
  // the text says 40, it is rebuilt from var.
  if (text.empty() || std::fabs(number_value(text) - var * 100) > unit_of(digits)) text = percent_text(var, digits);
  // The percent sign and the minus come off so that typed characters land at the end of the digits
  // and the cleaning below sees digits and points alone.
  if (!text.empty() && text.back() == '%') text.pop_back();
  bool negative = !text.empty() && text.front() == '-';
  if (negative) text.erase(0, 1);

  if (is_copy_keychord()) {
    g_float_clipboard = var;
  } else if (is_paste_keychord()) {
    // The typed text follows the pasted value, or the next step would put
    // the old one back.
    var = g_float_clipboard;
    text = percent_text(var, digits);
    text.pop_back();
    negative = !text.empty() && text.front() == '-';
    if (negative) text.erase(0, 1);
  }

  if (fired(kBackspace) && !text.empty()) text.pop_back();
  for (char c : getinputtext())
    if ((c >= '0' && c <= '9') || c == '.') text += c;

  std::size_t point = text.find('.');
  // Keeps the first point and drops later ones, so "1.2.3" becomes "1.23". The length is then
  // limited to digits plus the point: with 3 digits, "12.345" becomes "12.34". The whole part
  // isn't cut, however long it is.
  if (point != std::string::npos) {
    std::string rest = text.substr(point + 1);
    std::erase(rest, '.');
    text = text.substr(0, point + 1) + rest;
    text.resize(std::min(text.size(), std::max(point + 1, static_cast<std::size_t>(std::max(digits, 0)) + 1)));
  }
  // Leading zeros go and a single one returns where it is needed: "007" becomes "7", ".5" becomes
  // "0.5" and an empty text becomes "0".
  text.erase(0, text.find_first_not_of('0') == std::string::npos ? text.size() : text.find_first_not_of('0'));
  if (text.empty() || text.front() == '.') text = "0" + text;
  point = text.find('.');

  if (negative) {
    text = "-" + text;
    var = number_value(text) / 100;
    if (var == 0) text.erase(0, 1);
  } else {
    var = number_value(text) / 100;
  }

  const double step = point == std::string::npos ? 0.01 : std::pow(0.1, double(text.size() - point - 1)) * 0.01;
  int32_t steps = wheel_notches(false);
  if (fired(kLeft)) steps--;
  if (fired(kRight)) steps++;
  var += steps * step;
  bool retext = steps != 0;
  if (minus_fired() && min < 0) {
    var = -var;
    retext = true;
  }

  if (plus_fired() && max > 0) {
    var = clamped(std::fabs(var), min, max);
    text = percent_text(var, digits);
  } else {
    // The typed text stays as it was unless a step, a sign change or the clamp altered the value;
    // reformatting each time would swallow a point just typed.
    const double kept = clamped(var, min, max);
    if (kept != var) retext = true;
    var = kept;
    text = retext ? percent_text(var, digits) : text + "%";
  }

  typing.edited_float = identity;
  typing.float_typing_text = text;
  // Compared in percentage points, so the tiny shift from turning var into text and back isn't
  // reported as a change.
  bool changed = std::fabs(old - var) * 100 > unit_of(digits);
  return changed || (return_on_text_change && text != incoming);
}

}  // namespace

bool intgrabber64(int64_t& var, int64_t min, int64_t max, int32_t less_key, int32_t more_key, bool return_input,
                  bool use_clipboard, bool autoclamp, int32_t scrollwheel) {
  EditorTyping& typing = editor_typing();
  const int64_t old = var;
  int64_t step = scrollwheel == 1 || scrollwheel == 2 ? wheel_notches(scrollwheel == 1) : 0;
  if (fired(more_key)) step++;
  if (fired(less_key)) step--;
  auto finish = [&] {
    typing.negative_pending = false;
    return return_input || var != old;
  };
  // A step ends the call, so digits pressed in the same tick are not read. The clamp comes first
  // so that a value outside the range steps from the nearest end.
  if (step != 0) {
    var = clamped(var, min, max);
    wrap_step64(var, min, max, step);
    return finish();
  }

  int32_t sign = var < 0 ? -1 : var > 0 ? 1 : 0;
  // The lowest 64-bit number has no positive counterpart, so it is replaced by the highest one
  // instead of overflowing.
  var = var == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : std::llabs(var);
  bool typed = false;
  if (fired(kBackspace)) {
    var /= 10;
    typed = true;
  }
  // Shift blocks the main row's digits but not the keypad's.
  if (keyval(kShift) <= 0) {
    for (int32_t d = 0; d < 10; d++)
      if (fired(kMainDigits[d])) var = appended(var, d), typed = true;
  }
  for (int32_t d = 0; d < 10; d++)
    if (fired(kPadDigits[d])) var = appended(var, d), typed = true;
  // A minus pressed at 0 has nothing to negate, so it is remembered and applied when a digit makes
  // the value nonzero: minus, then 5 in a later tick, gives -5.
  if (old == 0 && var != 0 && typing.negative_pending) sign = -1;
  if (min < 0 && max > 0) {
    if (minus_fired()) {
      if (var == 0) {
        typing.negative_pending = true;
      } else {
        sign = sign < 0 ? 1 : -1;
        typed = true;
      }
    }
    if (plus_fired() && sign < 0) {
      sign = 1;
      typed = true;
    }
  }
  // In a range from a negative number up to 0 no minus is needed: typing 5 gives -5.
  if (sign < 0 || (max == 0 && min < 0)) var = -var;

  if (use_clipboard) {
    if (is_copy_keychord()) {
      // Copies the value with this tick's typing in it but before the clamp; pasting clamps to the
      // range of the field that receives it.
      g_int_clipboard = var;
    } else if (is_paste_keychord()) {
      var = clamped(g_int_clipboard, min, max);
      return finish();
    }
  }
  // With no typing and no autoclamp, a value outside the range is left alone. Typing clamps at
  // once: in a range of 10 to 99, a typed 5 becomes 10.
  var = !typed && !autoclamp ? old : clamped(var, min, max);
  if (typed) return finish();
  // This path skips finish, which is what keeps a pending minus alive until the next tick. With
  // return_input a change made by the clamp alone isn't reported, as no key was taken.
  return !return_input && var != old;
}

bool intgrabber(int32_t& var, int32_t min, int32_t max, int32_t less_key, int32_t more_key, bool return_input,
                bool use_clipboard, bool autoclamp, int32_t scrollwheel) {
  // Typed digits can exceed 32 bits before the clamp brings them back, so the edit runs on a
  // 64-bit copy.
  int64_t wide = var;
  bool result =
      intgrabber64(wide, min, max, less_key, more_key, return_input, use_clipboard, autoclamp, scrollwheel);
  var = static_cast<int32_t>(wide);
  return result;
}

bool floatgrabber(double& var, std::string& text, double min, double max, int32_t digits,
                  bool return_on_text_change) {
  return float_edit(var, &var, text, min, max, digits, return_on_text_change);
}

bool floatgrabber_single(float& var, std::string& text, double min, double max, int32_t digits,
                         bool return_on_text_change) {
  double wide = var;
  // Passes the address of the caller's float, not of the local copy, because float_edit_text
  // compares with that address later.
  bool result = float_edit(wide, &var, text, min, max, digits, return_on_text_change);
  var = static_cast<float>(wide);
  return result;
}

// The reference must be to the edited variable itself; a copy has another address and would show
// the formatted value instead of the typing.
std::string float_edit_text(const double& var, int32_t digits) {
  const EditorTyping& typing = editor_typing();
  return typing.edited_float == &var ? typing.float_typing_text : percent_text(var, digits);
}

std::string float_edit_text(const float& var, int32_t digits) {
  const EditorTyping& typing = editor_typing();
  return typing.edited_float == &var ? typing.float_typing_text : percent_text(var, digits);
}

bool toggle_key_pressed(MenuState& state) { return fired(kLeft) || fired(kRight) || menu_confirm_pressed(state); }

bool boolgrabber(int32_t& var, MenuState& state) {
  // The repair happens even when no key is pressed, and the return value doesn't report it.
  if (var != 0 && var != -1) {
    debug_at_errlvl(ErrorLevel::DebugLine, "boolgrabber: fixed badness");
    var = -1;
  }
  if (!toggle_key_pressed(state)) return false;
  // Inverting the bits swaps 0 and -1, which is why other values have to be repaired first.
  var = ~var;
  state.need_update = -1;
  return true;
}

bool xorgrabber(int32_t& var, int32_t mask, MenuState& state) {
  if (!toggle_key_pressed(state)) return false;
  // Flips just the bits in mask: 5 with mask 4 becomes 1, and 5 again the next time.
  var ^= mask;
  state.need_update = -1;
  return true;
}

void reset_value_editors_state() {
  g_int_clipboard = 0;
  g_float_clipboard = 0.0;
}
