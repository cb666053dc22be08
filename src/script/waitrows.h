// The key and slice rows of the wait table: waitforkey (9),
// waitforscancode (244), waitforslice (508) and waitfordissolve (575).
#pragma once

#include <cstdint>

struct Slice;

// What the key rows read of the text box and the on-screen gamepad, built
// later. A null slot means the default given with it.
struct KeyWaitHooks {
  // Whether text boxes advance by a click or touch. Default: no.
  bool (*textbox_click_advance)() = nullptr;
  // Whether the mouse was clicked (button 0) in this tick. Default: no.
  bool (*mouse_clicked)() = nullptr;
  // Keeps the on-screen gamepad shown for 9 more ticks. Default: nothing.
  void (*hold_virtual_gamepad)() = nullptr;
  // Whether a sprite slice dissolves with auto set. Default: no.
  bool (*sprite_dissolving)(Slice* sl) = nullptr;
};
void set_key_wait_hooks(const KeyWaitHooks& hooks);
const KeyWaitHooks& key_wait_hooks();

// The value that ends the wait, or -1 to keep waiting.
std::int32_t key_wait_row(std::int32_t command, std::int32_t code);
std::int32_t slice_wait_row(std::int32_t command, std::int32_t handle);

// Fills the interpreter's key_wait and slice_wait slots.
void install_wait_rows();
void reset_wait_rows();
