/*
 * Answers what state a key, button or control is in, from the input snapshot the last SETKEYS
 * filled. A query picks the real or the replayed snapshot, then goes by the code's range to the
 * keyboard, a joystick or the controls combined from all devices. The combined controls are stored
 * bits derived from the key bits through the mappings, so code that changes either must rebuild
 * them before control queries agree again.
 */
#include "graphics/input/keyqueries.h"

#include <string>

#include "core/messages.h"
#include "graphics/input/input_sampling.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/timing.h"

namespace {

enum : std::int32_t {
  scCtrl = 29, scUnfilteredAlt = 56, scCapsLock = 58, scNumLock = 69, scScrollLock = 70, scHome = 71, scUp = 72,
  scPageUp = 73, scLeft = 75, scRight = 77, scEnd = 79, scDown = 80, scPageDown = 81, scInsert = 82,
  scDelete = 83, scShift = 97, scLeftAlt = 98, scRightAlt = 99, scAlt = 119,
};

InputState& chosen_input(bool real_keys) {
  return (!real_keys && gfxlib_hooks().replaying_input()) ? replayed_input() : real_input();
}

void report(ErrorLevel level, const std::string& what, std::int32_t value) {
  debug_at_errlvl(level, what + std::to_string(value));
}

}  // namespace

std::int32_t keyval(std::int32_t key) { return keyval_full(key, 0, 0, false); }

std::int32_t keyval_full(std::int32_t key, std::int32_t repeat_wait, std::int32_t repeat_rate, bool real_keys) {
  std::int32_t v = KEYVAL_EX(key, repeat_wait, repeat_rate, real_keys);
  // The alias gets the same repeat arguments. Controls have aliases too: -2 also reads key 105,
  // whatever is mapped to Up.
  if (std::int32_t alias = numpad_alias(key, real_keys)) v |= KEYVAL_EX(alias, repeat_wait, repeat_rate, real_keys);
  return v;
}

bool keyval_repeat(std::int32_t key, std::int32_t repeat_wait) {
  return (keyval_full(key, repeat_wait, repeat_wait, false) & 2) != 0;
}

std::int32_t KEYVAL_EX(std::int32_t key, std::int32_t repeat_wait, std::int32_t repeat_rate, bool real_keys) {
  const InputState& in = chosen_input(real_keys);
  // These bounds keep the lookups below inside their arrays: -9 is entry 0 of the controls and 163
  // becomes button 36.
  if (key < -9 || key > 163) {
    report(ErrorLevel::ErrorScreen, "KEYVAL_EX: bad scancode ", key);
    return 0;
  }
  if (key >= 128) return JOYKEYVAL(key - 127, 0, repeat_wait, repeat_rate, real_keys);
  if (key >= 0) return in.keyboard.key_state(key, repeat_wait, repeat_rate, in);
  // Must come before the control lookup: ControlBits ends at code -2, so -1 would index entry 8,
  // one past the end. Joysticks count through their controls, so a button mapped to none does not
  // register.
  if (key == -1) {
    std::int32_t any = in.keyboard.any_key_state(in);
    for (const JOYSTICKSTATE& j : in.joysticks)
      for (std::int32_t v : j.control_bits.bits) any |= v;
    return any;
  }
  // The stored controls were mapped with repeat 0, 0 and can answer for that case alone; other
  // timings need a fresh mapping.
  if (repeat_wait == 0 && repeat_rate == 0) return in.controls[key];
  ControlBits fresh;
  combine_controls(in, fresh, repeat_wait, repeat_rate);
  return fresh[key];
}

std::int32_t numpad_alias(std::int32_t key, bool real_keys) {
  if (!gfx_options().numpad_remapping) return 0;
  // Num Lock on with Shift up gives 1 ^ 0 = 1, digits, so no alias; with Shift held it is 1 ^ 1 =
  // 0 and Up (72) gives 105. KEYVAL_EX is used because keyval_full would call back into this
  // function.
  if ((KEYVAL_EX(scNumLock, 0, 0, real_keys) ^ KEYVAL_EX(scShift, 0, 0, real_keys)) & 1) return 0;
  switch (key) {
    case scLeft: case -4: return 108;
    case scRight: case -5: return 110;
    case scUp: case -2: return 105;
    case scDown: case -3: return 113;
    case scHome: return 104;
    case scEnd: return 112;
    case scPageUp: return 106;
    case scPageDown: return 114;
    case scDelete: return 116;
    case scInsert: return 115;
    default: return 0;
  }
}

std::int32_t JOYKEYVAL(std::int32_t button, std::int32_t joynum, std::int32_t repeat_wait, std::int32_t repeat_rate,
                       bool real_keys) {
  if (button > 36) {
    report(ErrorLevel::ErrorScreen, "JOYKEYVAL: bad scancode ", button);
    return 0;
  }
  const InputState& in = chosen_input(real_keys);
  // Unlike a button above 36, a joystick number out of range or a negative button answers 0
  // without a report.
  if (joynum < 0 || joynum > 3 || button < 0) return 0;
  return in.joysticks[std::size_t(joynum)].KEYARRAY::key_state(button, repeat_wait, repeat_rate, in);
}

std::int32_t PLAYER_KEYVAL(std::int32_t key, std::int32_t player, std::int32_t repeat_wait, std::int32_t repeat_rate,
                           bool include_keyboard) {
  if (player < 0) {
    report(ErrorLevel::BugScreen, "PLAYER_KEYVAL: Invalid player ", player);
    return 0;
  }
  if (key < -9 || key > 163) {
    report(ErrorLevel::BugScreen, "PLAYER_KEYVAL: bad scancode ", key);
    return 0;
  }
  if (player == 0) {
    std::int32_t v = 0;
    // The keyboard enters this OR once, through player 1.
    for (std::int32_t p = 1; p <= 4; p++) v |= PLAYER_KEYVAL(key, p, repeat_wait, repeat_rate, include_keyboard);
    return v;
  }
  if (player > 4) return 0;
  const InputState& in = chosen_input(false);
  const JOYSTICKSTATE& joy = in.joysticks[std::size_t(player - 1)];
  bool with_keyboard = player == 1 && include_keyboard;
  if (key == -1) {
    std::int32_t v = joy.any_key_state(in);
    if (with_keyboard) v |= in.keyboard.any_key_state(in);
    return v;
  }
  // These bits were mapped with the default repeat, so the repeat arguments do not affect controls
  // here.
  if (key < 0) return joy.control_bits[key] | (with_keyboard ? in.keyboard.control_bits[key] : 0);
  if (key >= 128) return JOYKEYVAL(key - 127, player - 1, repeat_wait, repeat_rate, false);
  return with_keyboard ? keyval_full(key, repeat_wait, repeat_rate, false) : 0;
}

std::int32_t KEYBD_TO_JOY_SCANCODE(std::int32_t key) {
  if (key >= 128 && key <= 163) return key - 127;
  report(ErrorLevel::ErrorScreen, "KEYBD_TO_JOY_SCANCODE: Bad scancode ", key);
  return 0;
}

std::int32_t first_pressed_key(bool check_joysticks, bool check_mouse, std::int32_t min_level) {
  for (std::int32_t k = 0; k <= 127; k++) {
    // A lock key shows its on state in the held bit, so Caps Lock left on would look pressed
    // forever. Of the Alt codes, the combined 119 is still tested.
    if (k == scLeftAlt || k == scRightAlt || k == scUnfilteredAlt || k == scCapsLock || k == scNumLock ||
        k == scScrollLock)
      continue;
    // Compares the whole state as a number: a key merely held (1) fails level 2, while a fresh
    // press within one tick (6) passes level 4.
    if (keyval(k) >= min_level) return k;
  }
  if (check_joysticks)
    for (std::int32_t j = 0; j <= 3; j++)
      for (std::int32_t code = 128; code <= 163; code++)
        if (JOYKEYVAL(code - 127, j, 0, 0, false) >= min_level) return code;
  if (check_mouse) {
    const MouseState& m = get_mouse_state();
    std::int32_t bits = min_level == 1 ? (m.held | m.released) : m.released;
    for (std::int32_t c = 0; c <= 15; c++)
      if (bits & (1 << c)) return 180 + c;
  }
  return 0;
}

void wait_for_key_release() {
  SETKEYS(false);
  // first_pressed_key skips unfiltered Alt, so it is tested separately. The SETKEYS in each pass
  // refreshes the states this condition reads; without it the loop would not see a release.
  while (first_pressed_key(true, true, 1) != 0 || KEYVAL_EX(scUnfilteredAlt, 0, 0, false) != 0) {
    if (get_quit_request()) return;
    backend_pollkeyevents();
    schedule_tick(15, -1);
    SETKEYS(false);
    DOWAIT();
  }
}

void clearkeys() {
  InputState& in = active_input();
  in.keyboard.keyarray_clear();
  for (JOYSTICKSTATE& j : in.joysticks) j.keyarray_clear();
  // The controls still carry the presses just dropped from the key bits, so they are rebuilt after
  // all devices are cleared.
  update_combined_controls(in);
  MouseState& m = get_mouse_state();
  m.new_clicks &= ~7;
  m.released &= ~7;
  m.drag_button &= ~7;
}

void update_combined_controls(InputState& input, std::uint32_t emptied_joysticks) {
  input.keyboard.control_bits.clear();
  input.keyboard.map_controls(input.keyboard.control_bits, input, 0, 0);
  // Assigned, not ORed, so last tick's controls vanish; the joysticks must therefore be added
  // afterwards.
  input.controls = input.keyboard.control_bits;
  for (std::size_t n = 0; n < input.joysticks.size(); n++) {
    JOYSTICKSTATE& j = input.joysticks[n];
    // Cleared even for a joystick skipped below, since queries read these bits directly. A mask of
    // 12 skips joysticks 2 and 3.
    j.control_bits.clear();
    // No key with any bit maps to nothing: the common absent joystick.
    if ((emptied_joysticks >> n & 1) || j.no_key_bits()) continue;
    j.map_controls(j.control_bits, input, 0, 0);
    // With the default repeat, the combination is the OR of the devices'.
    for (std::size_t c = 0; c < 8; c++) input.controls.bits[c] |= j.control_bits.bits[c];
  }
}

void combine_controls(const InputState& input, ControlBits& dest, std::int32_t repeat_wait,
                      std::int32_t repeat_rate) {
  dest.clear();
  input.keyboard.map_controls(dest, input, repeat_wait, repeat_rate);
  for (const JOYSTICKSTATE& j : input.joysticks) j.map_controls(dest, input, repeat_wait, repeat_rate);
}

void reset_keyboard_controls() {
  active_input().keyboard.init_controls();
  // init_controls maps Ctrl and Alt again, so the removals have to follow it.
  unmap_control(scCtrl, -2);
  unmap_control(scAlt, -2);
}
