#include "graphics/input/keyarrays.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/hook_tables.h"
#include "core/messages.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/timing.h"

namespace {

enum : std::int32_t {
  scEsc = 1, scTab = 15, scEnter = 28, scCtrl = 29, scSpace = 57, scCapsLock = 58, scNumLock = 69,
  scScrollLock = 70, scUp = 72, scLeft = 75, scRight = 77, scDown = 80, scAlt = 119,
};
enum : std::int32_t { ccCancel = -9, ccFlee = -8, ccMenu = -7, ccUse = -6, ccRight = -5, ccLeft = -4, ccDown = -3, ccUp = -2 };

// Eight keys a step, in one register where the processor has AVX2.
using Lanes = std::int32_t __attribute__((vector_size(32)));
// ThreadSanitizer's builds take the default code alone: its runtime is not
// up yet when the loader runs the clones' resolvers.
#ifdef MVL_NO_TARGET_CLONES
#define MVL_KEY_CLONES
#else
#define MVL_KEY_CLONES __attribute__((target_clones("avx2", "default")))
#endif

// The clones live in this file alone: a clone set seen from other files
// under its plain name is not something every compiler makes.

// Branch-free, eight keys a step: a key not held, or newly pressed, starts
// from 0; a held one gains the tick.
MVL_KEY_CLONES void step_key_timers(const std::int32_t* bits, std::int32_t* ms, std::size_t n, std::int32_t elapsed) {
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    Lanes b, t;
    std::memcpy(&b, bits + k, sizeof b);
    std::memcpy(&t, ms + k, sizeof t);
    Lanes held = b & 1, fresh = (b >> 2) & 1;
    t = (t & -(held & (fresh ^ 1))) + (elapsed & -held);
    std::memcpy(ms + k, &t, sizeof t);
  }
  for (; k < n; k++) {
    std::int32_t held = bits[k] & 1, fresh = (bits[k] >> 2) & 1;
    ms[k] = (ms[k] & -(held & (fresh ^ 1))) + (elapsed & -held);
  }
}

MVL_KEY_CLONES bool no_bits_set(const std::int32_t* bits, std::size_t n) {
  Lanes any{};
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    Lanes b;
    std::memcpy(&b, bits + k, sizeof b);
    any |= b;
  }
  std::int32_t rest = 0;
  for (; k < n; k++) rest |= bits[k];
  for (int lane = 0; lane < 8; lane++) rest |= any[lane];
  return rest == 0;
}

MVL_KEY_CLONES void keep_press_lanes(std::int32_t* keys) {
  for (std::size_t k = 0; k < 128; k += 8) {
    Lanes v;
    std::memcpy(&v, keys + k, sizeof v);
    v = (v & 3) | ((v & 2) << 1);
    std::memcpy(keys + k, &v, sizeof v);
  }
}

bool lock_key(std::int32_t key) { return key == scCapsLock || key == scNumLock || key == scScrollLock; }

void no_step() {}
bool no_flag(std::int32_t) { return false; }
constexpr InputHooks kDefaultHooks{no_step, no_step, no_flag, no_step};
InputHooks g_hooks = kDefaultHooks;

// Built before the program's main routine runs, like the rest of the
// library's module state; reset_key_arrays puts them back.
InputState g_real;
InputState g_replayed;

}  // namespace

std::int32_t KEYARRAY::key_state(std::int32_t key, std::int32_t repeat_wait, std::int32_t repeat_rate,
                                 const InputState& settings) const {
  std::int32_t v = keybits[std::size_t(key)];
  if (!(v & 1)) return v;
  std::int32_t w = repeat_wait ? repeat_wait : settings.repeat_wait;
  std::int32_t r = repeat_rate ? repeat_rate : settings.repeat_rate;
  if (r == 0) return v;
  std::int32_t t = is_arrow_key(key) ? arrow_down_ms : down_ms[std::size_t(key)];
  if (w > t) return v;
  // Truncation toward zero: reaching w itself fires nothing; the first
  // repeat comes when t - w first reaches r.
  if ((t - w) / r > (t - w - settings.elapsed_ms) / r) return v | 2;
  return v;
}

void KEYARRAY::keyarray_init(std::int32_t maxkey) {
  keybits.assign(std::size_t(maxkey + 1), 0);
  down_ms.assign(std::size_t(maxkey + 1), 0);
  arrow_down_ms = 0;
  control_bits.clear();
  arrow_keys.clear();
  for (std::int32_t k = 0; k <= maxkey; k++)
    if (is_arrow_key(k)) arrow_keys.push_back(k);
  init_controls();
}

void KEYARRAY::update_key_timers(const InputState& settings) {
  step_key_timers(keybits.data(), down_ms.data(), keybits.size(), settings.elapsed_ms);
  arrow_down_ms = 0;
  for (std::int32_t a : arrow_keys) arrow_down_ms = std::max(arrow_down_ms, down_ms[std::size_t(a)]);
}

void KEYARRAY::clear_key_timers() {
  std::ranges::fill(down_ms, 0);
  arrow_down_ms = 0;
}

bool KEYARRAY::no_key_bits() const { return no_bits_set(keybits.data(), keybits.size()); }

void KEYARRAY::map_controls(ControlBits& dest, const InputState& settings, std::int32_t repeat_wait,
                            std::int32_t repeat_rate) const {
  // Gathered apart from dest, which may be this device's own control_bits:
  // no key_state reads them.
  ControlBits gathered = dest;
  const std::int32_t* bits = keybits.data();
  const std::size_t keys = keybits.size();
  for (const KeyControl& m : mappings) {
    // A code outside -9 .. -2, or a key outside 0 .. maxkey, wraps past the bound.
    const std::size_t control = std::uint32_t(m.control) + 9u, key = std::uint32_t(m.key);
    if (control > 7 || key >= keys) continue;
    std::int32_t v = bits[key];
    // Every key_state answers a key not held with its bits as they are.
    if (v & 1) v = key_state(m.key, repeat_wait, repeat_rate, settings);
    gathered.bits[control] |= v;
  }
  dest = gathered;
}

void KEYARRAY::keyarray_clear() {
  for (std::int32_t& v : keybits) v &= 1;
  for (std::int32_t& t : down_ms) t = 0;
}

void KEYARRAY::unmap(std::int32_t code) {
  for (KeyControl& m : mappings)
    if (m.key == code || m.control == code) m.control = 0;
}

KEYBOARDSTATE::KEYBOARDSTATE() { keyarray_init(127); }

void KEYBOARDSTATE::init_controls() {
  mappings = {{scUp, ccUp},      {scDown, ccDown},  {scLeft, ccLeft},  {scRight, ccRight}, {scCtrl, ccUse},
              {scSpace, ccUse},  {scEnter, ccUse},  {scAlt, ccMenu},   {scAlt, ccCancel},  {scEsc, ccMenu},
              {scEsc, ccCancel}, {scEsc, ccFlee},   {scTab, ccFlee}};
}

bool KEYBOARDSTATE::is_arrow_key(std::int32_t key) const {
  return key == scUp || key == scLeft || key == scRight || key == scDown;
}

std::int32_t KEYBOARDSTATE::key_state(std::int32_t key, std::int32_t repeat_wait, std::int32_t repeat_rate,
                                      const InputState& settings) const {
  if (lock_key(key)) return keybits[std::size_t(key)];
  return KEYARRAY::key_state(key, repeat_wait, repeat_rate, settings);
}

std::int32_t KEYBOARDSTATE::any_key_state(const InputState& settings) const {
  std::int32_t any = 0;
  for (std::int32_t k = 0; k <= maxkey(); k++)
    if (!lock_key(k)) any |= key_state(k, 0, 0, settings);
  return any;
}

void KEYBOARDSTATE::keyboard_reset() {
  keyarray_init(maxkey());
  alt_pending = 0;
  text.clear();
}

JOYSTICKSTATE::JOYSTICKSTATE() { keyarray_init(36); }

void JOYSTICKSTATE::init_controls() {
  mappings = {{19, ccUp}, {20, ccDown}, {17, ccLeft}, {18, ccRight}, {1, ccUse},
              {2, ccCancel}, {2, ccMenu}, {9, ccMenu}, {2, ccFlee}};
}

bool JOYSTICKSTATE::is_arrow_key(std::int32_t key) const { return key >= 17 && key <= 24; }

std::int32_t JOYSTICKSTATE::any_key_state(const InputState&) const {
  std::int32_t any = 0;
  for (std::int32_t v : control_bits.bits) any |= v;
  return any;
}

void JOYSTICKSTATE::UPDATE_KEYBITS(std::int32_t joynum) {
  double clock = gfx_timer();
  UPDATE_KEYBITS(joynum, clock);
}

bool JOYSTICKSTATE::UPDATE_KEYBITS(std::int32_t joynum, double& clock) {
  left_empty_ = false;
  reading = JoystickReading{};
  reading.structsize = 6;
  double start = clock;
  if (backend_has_get_joystick_state()) {
    backend_get_joystick_state(joynum, reading);
  } else if (backend_has_readjoysane()) {
    std::int32_t x = 0, y = 0;
    // The legacy query reports -100 .. 100.
    if (backend_readjoysane(joynum, reading.buttons_down, x, y)) {
      reading.axes[0] = std::int32_t(std::nearbyint(x * 1000.0 / 100.0));
      reading.axes[1] = std::int32_t(std::nearbyint(y * 1000.0 / 100.0));
    }
  }
  clock = gfx_timer();
  double took = clock - start;
  if (took > 0.01)
    debug_at_errlvl(ErrorLevel::LogOnly, "JOYSTICKSTATE.UPDATE_KEYBITS(" + std::to_string(joynum) + ") took " +
                                             std::to_string(std::int32_t(std::nearbyint(took * 1000))) + "ms");

  // Nothing down in the reading leaves nothing down, whatever was before:
  // the common case of an absent joystick, taken without the steps below.
  std::int32_t moved = reading.buttons_down | reading.buttons_new;
  for (std::int32_t a : reading.axes) moved |= a;
  for (std::int32_t h : reading.hats) moved |= h;
  if (!moved) {
    std::ranges::fill(keybits, 0);
    return true;
  }
  for (std::int32_t& v : keybits) v &= 1;
  auto k = [this](std::int32_t i) -> std::int32_t& { return keybits[std::size_t(i)]; };
  // Set means do not map: the bit's caption is "!Map joystick (left) stick to dpad".
  if (!input_hooks().read_general_bitset(53))
    stick_to_directions(reading.axes[0], reading.axes[1], k(19), k(20), k(17), k(18), stick_threshold);
  stick_to_directions(reading.axes[2], reading.axes[3], k(23), k(24), k(21), k(22), stick_threshold);
  if (reading.info && reading.info->have_bindings) {
    if (reading.axes[4] > stick_threshold) k(12) |= 8;
    if (reading.axes[5] > stick_threshold) k(13) |= 8;
  } else {
    if (reading.hats[0] & 1) k(17) |= 8;
    if (reading.hats[0] & 2) k(18) |= 8;
    if (reading.hats[0] & 4) k(19) |= 8;
    if (reading.hats[0] & 8) k(20) |= 8;
  }
  for (std::uint32_t bits = std::uint32_t(reading.buttons_down); bits; bits &= bits - 1)
    k(std::countr_zero(bits) + 1) |= 8;
  edge_detect_keys(keybits);
  for (std::int32_t& v : keybits) v |= (v & 2) << 1;
  for (std::uint32_t bits = std::uint32_t(reading.buttons_new); bits; bits &= bits - 1)
    k(std::countr_zero(bits) + 1) |= 6;
  return false;
}

void JOYSTICKSTATE::take_empty_reading() {
  // No step but a reading puts a key bit, a held time or a value back, so a
  // joystick already left empty stays as it is.
  if (left_empty_) return;
  reading = JoystickReading{};
  reading.structsize = 6;
  std::ranges::fill(keybits, 0);
  clear_key_timers();
  left_empty_ = true;
}

InputState& real_input() { return g_real; }
InputState& replayed_input() { return g_replayed; }
InputState& active_input() { return gfxlib_hooks().replaying_input() ? g_replayed : g_real; }

void copy_keyboard_state(KEYBOARDSTATE& dest, const KEYBOARDSTATE& src) { dest = src; }

void edge_detect_keys(std::span<std::int32_t> keys) {
  for (std::int32_t& v : keys) {
    if ((v & 8) && !(v & 1)) v |= 2;
    v = (v & 2) | ((v >> 3) & 1);
  }
}

void keep_press_bits(std::int32_t* keys) { keep_press_lanes(keys); }

void stick_to_directions(std::int32_t x, std::int32_t y, std::int32_t& up, std::int32_t& down,
                         std::int32_t& left, std::int32_t& right, std::int32_t threshold) {
  if (threshold > std::sqrt(double(x) * x + double(y) * y)) return;
  // In units of 30 degrees, with the constant the stored behaviour rests on.
  double a = std::atan2(-double(y), double(x)) * 6 / 3.14159265;
  if (a > 1 && a < 5) up |= 8;
  if (a > -5 && a < -1) down |= 8;
  if (a > -2 && a < 2) right |= 8;
  if (a > 4 || a < -4) left |= 8;
}

void unmap_control(std::int32_t code, std::int32_t device) {
  InputState& in = active_input();
  if (device == -2) {
    in.keyboard.unmap(code);
  } else if (device == -1) {
    for (JOYSTICKSTATE& j : in.joysticks) j.unmap(code);
  } else if (device >= 0 && device <= 3) {
    in.joysticks[std::size_t(device)].unmap(code);
  }
}

void set_input_hooks(const InputHooks& hooks) {
  InputHooks h = hooks;
  hooks::fill_defaults(h, kDefaultHooks, &InputHooks::apply_replayed_tick, &InputHooks::write_recorded_tick,
                       &InputHooks::read_general_bitset, &InputHooks::editor_lump_hook);
  g_hooks = h;
}
const InputHooks& input_hooks() { return g_hooks; }

void reset_key_arrays() {
  g_real = InputState{};
  g_replayed = InputState{};
  g_hooks = kDefaultHooks;
}
