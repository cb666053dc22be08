// Key queries: one key's state with repeat applied, the same for one
// player, the first key pressed, the wait for every key to be released, the
// clearing of pending presses, the combined controls and the numeric-keypad
// aliases. They read the active input (the replayed one while a replay
// runs, unless a query asks for the real keys) as the last SETKEYS left it.
// Bad codes are reported and answer 0.
#pragma once

#include <cstdint>

#include "graphics/input/keyarrays.h"

std::int32_t keyval(std::int32_t key);
// The key's state OR its keypad alias's (numpad_alias).
std::int32_t keyval_full(std::int32_t key, std::int32_t repeat_wait, std::int32_t repeat_rate, bool real_keys);
// Whether the key fired this tick: a new press, or a repeat once it has
// been held repeat_wait ms, then every repeat_wait ms.
bool keyval_repeat(std::int32_t key, std::int32_t repeat_wait);
// The key's state alone; -1 any key, -9 .. -2 the controls.
std::int32_t KEYVAL_EX(std::int32_t key, std::int32_t repeat_wait, std::int32_t repeat_rate, bool real_keys);
// Button index 1 .. 36 of joystick 0 .. 3.
std::int32_t JOYKEYVAL(std::int32_t button, std::int32_t joynum, std::int32_t repeat_wait, std::int32_t repeat_rate,
                       bool real_keys);
// Player 0 all four, 1 .. 4 one joystick (player 1 with the keyboard when
// include_keyboard). Always the replayed input while a replay runs.
std::int32_t PLAYER_KEYVAL(std::int32_t key, std::int32_t player, std::int32_t repeat_wait, std::int32_t repeat_rate,
                           bool include_keyboard);
std::int32_t KEYBD_TO_JOY_SCANCODE(std::int32_t key);
// The keypad key that stands for key while the keypad does not type digits
// (Num Lock XOR Shift), 0 for none or while remapping is off.
std::int32_t numpad_alias(std::int32_t key, bool real_keys);
// The first key code whose state reaches min_level (180 + n for mouse
// button n), else 0.
std::int32_t first_pressed_key(bool check_joysticks, bool check_mouse, std::int32_t min_level);
// Returns once no key, joystick button or mouse button is down, or at once
// on a quit request.
void wait_for_key_release();
void clearkeys();
// Bit n of emptied_joysticks: joystick n has just been left with no key bits,
// so it is not looked at.
void update_combined_controls(InputState& input, std::uint32_t emptied_joysticks = 0);
// Clears dest and ORs every device's mapped controls into it.
void combine_controls(const InputState& input, ControlBits& dest, std::int32_t repeat_wait,
                      std::int32_t repeat_rate);
// The keyboard's defaults without Ctrl and Alt, whose shortcuts the tool
// screens use.
void reset_keyboard_controls();
