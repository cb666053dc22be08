// Key arrays: every input device the game reads (the keyboard and up to four
// joysticks) as one small integer of state bits per key, a per-key held
// time, and the table mapping the device's keys onto the eight abstract
// controls; and the input snapshot (InputState) the sampling fills once a
// tick and the key queries read.
//
// Key codes, shared by every query: -9 Cancel, -8 Flee, -7 Menu, -6 Use,
// -5 Right, -4 Left, -3 Down, -2 Up; -1 any key; 0..127 keyboard scancodes
// (PC set 1 to 88, then the engine's own: 97 Shift, 119 Alt, 120 Any Enter,
// 121 Command/Win combined from their variants, 102..116 the keypad);
// 128..163 buttons 1..36 of the first joystick; 180 + n mouse button n.
//
// State bits: 1 held now, 2 triggered (pressed this tick, or repeating when a
// query asks for repeat), 4 new press (never set by repeat). A press and
// release within one tick reads 6.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "graphics/pages/backendprocs.h"

// The per-control states, indexed by control code -9 .. -2.
struct ControlBits {
  std::array<std::int32_t, 8> bits{};
  std::int32_t& operator[](std::int32_t code) { return bits[std::size_t(code + 9)]; }
  std::int32_t operator[](std::int32_t code) const { return bits[std::size_t(code + 9)]; }
  void clear() { bits.fill(0); }
};

// One control mapping; control 0 marks a removed mapping.
struct KeyControl {
  std::int32_t key = 0;      // an index into keybits
  std::int32_t control = 0;  // -9 .. -2
};

struct InputState;

class KEYARRAY {
 public:
  virtual ~KEYARRAY() = default;

  std::vector<std::int32_t> keybits;  // 0 .. maxkey
  std::vector<std::int32_t> down_ms;  // ms each key has been held
  // The longest down_ms among the arrow keys: the arrows share one repeat
  // rhythm, so a change of direction without releasing keeps it.
  std::int32_t arrow_down_ms = 0;
  std::vector<KeyControl> mappings;
  ControlBits control_bits;  // this device's own controls, each tick
  // The indices is_arrow_key answers true for, listed by keyarray_init.
  std::vector<std::int32_t> arrow_keys;

  // Rebuilds mappings with the class's defaults.
  virtual void init_controls() = 0;
  virtual bool is_arrow_key(std::int32_t key) const = 0;
  // The state with key repeat applied; repeat_wait/repeat_rate 0 take the
  // settings' values. A key not held answers its keybits entry unchanged in
  // every class (map_controls reads such keys without the call).
  virtual std::int32_t key_state(std::int32_t key, std::int32_t repeat_wait, std::int32_t repeat_rate,
                                 const InputState& settings) const;
  virtual std::int32_t any_key_state(const InputState& settings) const = 0;

  std::int32_t maxkey() const { return std::int32_t(keybits.size()) - 1; }
  bool valid_key(std::int32_t key) const { return key >= 0 && key <= maxkey(); }

  // Sizes both vectors to 0 .. maxkey, all zero, then init_controls.
  void keyarray_init(std::int32_t maxkey);
  // The per-tick timer step, after the bits are refreshed.
  void update_key_timers(const InputState& settings);
  // The timer step's result when no key has any bit: every time back to 0.
  void clear_key_timers();
  // True when no key has any state bit.
  bool no_key_bits() const;
  // ORs the key_state of every mapped key into dest's entry of its control.
  void map_controls(ControlBits& dest, const InputState& settings, std::int32_t repeat_wait,
                    std::int32_t repeat_rate) const;
  // Keeps only the held bit of every key; every held time back to 0.
  void keyarray_clear();
  // Drops every mapping whose key or control is code.
  void unmap(std::int32_t code);
};

class KEYBOARDSTATE final : public KEYARRAY {
 public:
  KEYBOARDSTATE();
  std::int32_t alt_pending = 0;  // the deferred Alt press waits for the release
  std::string text;              // typed this tick, one byte a character

  // Up 72, Down 80, Left 75, Right 77; Ctrl/Space/Enter Use; Alt Menu and
  // Cancel; Esc Menu, Cancel and Flee; Tab Flee.
  void init_controls() override;
  bool is_arrow_key(std::int32_t key) const override;
  // Caps Lock, Num Lock and Scroll Lock answer their raw state: the backend
  // reports a lock's on state in the held bit, which must never repeat.
  std::int32_t key_state(std::int32_t key, std::int32_t repeat_wait, std::int32_t repeat_rate,
                         const InputState& settings) const override;
  // OR over every key but the three lock keys.
  std::int32_t any_key_state(const InputState& settings) const override;

  // keyarray_init with the current bound, no pending Alt, no text.
  void keyboard_reset();
};

class JOYSTICKSTATE final : public KEYARRAY {
 public:
  JOYSTICKSTATE();
  JoystickReading reading{};
  std::int32_t stick_threshold = 500;  // on the -1000 .. 1000 scale

  // Button indices: 19 Up, 20 Down, 17 Left, 18 Right, 1 (A) Use, 2 (B)
  // Cancel, Menu and Flee, 9 (Start) Menu.
  void init_controls() override;
  bool is_arrow_key(std::int32_t key) const override;  // 17 .. 24
  // OR of the eight control_bits.
  std::int32_t any_key_state(const InputState& settings) const override;

  // Refreshes the key bits from the backend's reading of joystick joynum.
  void UPDATE_KEYBITS(std::int32_t joynum);
  // The same, timed from clock (gfx_timer seconds), which it leaves at the
  // time it ended: the sampling times its four joysticks as one chain. True
  // when the reading was empty and every key was left at 0 (an absent
  // joystick).
  bool UPDATE_KEYBITS(std::int32_t joynum, double& clock);
  // What UPDATE_KEYBITS and the timer step leave after an empty reading,
  // without asking the backend: for a joystick it promises would read empty.
  // The key bits, held times and reading are read freely but written only
  // through the methods: one left empty is not written again until a reading.
  void take_empty_reading();

 private:
  bool left_empty_ = false;  // by take_empty_reading, and not read since
};

struct InputState {
  std::int32_t elapsed_ms = 0;  // since the previous tick, 0 .. 255
  std::int32_t repeat_wait = 500;
  std::int32_t repeat_rate = 55;
  KEYBOARDSTATE keyboard;
  std::array<JOYSTICKSTATE, 4> joysticks;
  ControlBits controls;  // the keyboard's and all joysticks' combined
};

// The two snapshots that live for the whole run.
InputState& real_input();
InputState& replayed_input();
// The replayed input while a replay runs, else the real one.
InputState& active_input();

// Copies every field, vectors and text included, without reallocating when
// the sizes agree.
void copy_keyboard_state(KEYBOARDSTATE& dest, const KEYBOARDSTATE& src);
// Entries built with bit 8 as a down-now marker: one not held before gains
// the triggered bit 2; each becomes its bit 2 plus the marker as the held
// bit, all other bits dropped.
void edge_detect_keys(std::span<std::int32_t> keys);
// Keeps bits 1 and 2 of the 128 keyboard entries and copies bit 2 into bit 4
// of each (the caller restores any entry that must not gain it).
void keep_press_bits(std::int32_t* keys);
// ORs the down-now marker 8 into the entries of the directions a stick
// deflection points to (two for a diagonal); nothing inside the threshold.
void stick_to_directions(std::int32_t x, std::int32_t y, std::int32_t& up, std::int32_t& down,
                         std::int32_t& left, std::int32_t& right, std::int32_t threshold);
// Drops the mappings whose key or control is code on the active input:
// device -2 the keyboard, 0 .. 3 one joystick, -1 all four, others nothing.
void unmap_control(std::int32_t code, std::int32_t device);

// What the key arrays and the sampling call in the program's later parts.
// A null entry means the default given with it.
struct InputHooks {
  // Step 8 of SETKEYS while a replay runs: the replayed tick into the
  // replayed input. Default: nothing.
  void (*apply_replayed_tick)() = nullptr;
  // Step 11 of SETKEYS while a recording runs. Default: nothing.
  void (*write_recorded_tick)() = nullptr;
  // A flag of the game's general bitset (53: do not map the left stick to
  // the d-pad). Default: false, as with no game loaded.
  bool (*read_general_bitset)(std::int32_t bit) = nullptr;
  // The editor's lump hook, the last step of SETKEYS. Default: nothing.
  void (*editor_lump_hook)() = nullptr;
};
void set_input_hooks(const InputHooks& hooks);
const InputHooks& input_hooks();

// Both snapshots and the hooks back to their program-start state.
void reset_key_arrays();
