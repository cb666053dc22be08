// The keys, sounds and clicks every screen reads the same way: private to
// the screens floor.
#pragma once

#include <cstdint>

#include "core/xypair.h"
#include "game/game_state.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "menus/menu_nav.h"

namespace screens {

// The controls the screens read (keyval's negative codes) and the general
// words of the menus' sounds.
constexpr std::int32_t kUp = -2, kDown = -3, kLeft = -4, kRight = -5, kUse = -6, kCancel = -9;
constexpr std::int32_t kGenAcceptSound = 173, kGenCancelSound = 174, kGenCursorSound = 175;

// The key (a scancode or a control) newly down or repeating this tick.
inline bool fired(std::int32_t key) { return keyval(key) > 1; }
// The sound a general word names.
inline void sound(std::int32_t word) { menusound(gen()[word]); }
inline bool inside(XYPair at, std::int32_t x, std::int32_t y, std::int32_t wide, std::int32_t high) {
  return at.x >= x && at.y >= y && at.x < x + wide && at.y < y + high;
}
// A click is a release that did not drag; the left one not while the right
// is held.
inline bool left_click(const MouseState& m) { return (m.released & 1) && m.drag_distance < 10 && !(m.held & 2); }
inline bool right_click(const MouseState& m) { return (m.released & 2) && m.drag_distance < 10; }

}  // namespace screens
