// Modal screens: the real palette for a screen opened over a faded-out
// game, the stack of saved graphics and input states that lets a screen
// start clean and leave the game as it found it, and the notification
// popup.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/xypair.h"
#include "graphics/draw/palette.h"
#include "graphics/input/keyarrays.h"

// One saved graphics and input state.
struct GfxioState {
  std::int32_t cursor_visibility = 0;
  std::int32_t window_resizable = 0;
  std::int32_t speed_control = 0;
  std::int32_t vpage = 0;
  std::int32_t dpage = 0;
  std::vector<KeyControl> key_mappings;
};

void push_modal_palette();
void pop_modal_palette();
std::int32_t modal_palette_depth();

// Saves the state and gives the screen the default keys, a visible cursor,
// a resizable window and speed control.
void push_gfxio_state();
// Puts back the last saved state; an unmatched call is an engine bug.
void POP_GFXIO_STATE();
std::int32_t gfxio_stack_depth();
// While above 0, menus answer the mouse whatever the game's option says.
std::int32_t modal_screen_count();

// A popup over the current picture; returns the key that closed it, 0 when
// refused for nesting too deep.
std::int32_t notification(const std::string& text);

// What the modal screens read of the game; a null entry is the default.
struct ModalHooks {
  // The game's second drawing page. Default: page 0, and setting it does
  // nothing.
  std::int32_t (*dpage)() = nullptr;
  void (*set_dpage)(std::int32_t page) = nullptr;
  // Whether a game is running. Default: false.
  bool (*game_running)() = nullptr;
  // The current master palette number of the game. Default: -1, none.
  std::int32_t (*palette_number)() = nullptr;
  // Loads master palette n of the game. Default: nothing.
  void (*loadpalette)(RGBcolor* palette, std::int32_t n) = nullptr;
  // The game's screen size (general data words 194 and 195). Default
  // 320 by 200.
  XYPair (*game_screen_size)() = nullptr;
  // Default: wait_for_any_key without resizing, for a new press.
  std::int32_t (*wait_for_key)() = nullptr;
};
void set_modal_hooks(const ModalHooks& hooks);
const ModalHooks& modal_hooks();

// Fills the notification slot of the message hooks and the module steps
// that free the state stack at the end.
void install_modal_hooks();
// Depths 0, an empty stack, default hooks.
void reset_modal_state();
