// SDL 1.2 key symbols to the engine's scancodes.
#include <SDL.h>

#include <array>

#include "platform/sdl/sdl_internal.h"

namespace {

// Maps an SDL 1.2 key symbol to an engine scancode through an array indexed by the symbol. The
// array is built once at program start and not changed after; sdl_scancode_of_key is the
// bounds-checked way in. The value 0 stands for a key the engine does not know, and the key
// handlers skip it.
std::array<std::int32_t, SDLK_LAST> make_key_table() {
  std::array<std::int32_t, SDLK_LAST> t{};
  const std::int32_t letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  // SDL numbers a to z in a row, so the list must stay in alphabetical order: a gives 30, b 48, z
  // 44.
  for (int i = 0; i < 26; ++i) t[SDLK_a + i] = letters[i];
  // The digit keys run from 1 to 9 and then 0, so 1 gives 2, 9 gives 10, and 0 follows with 11.
  for (int i = 1; i <= 9; ++i) t[SDLK_0 + i] = i + 1;
  t[SDLK_0] = 11;
  // Symbols typed with Shift share the scancode of their key, as ! does with 1. Left and right
  // modifiers get separate codes, which sdl_keybits joins.
  const struct {
    int sym;
    std::int32_t scancode;
  } keys[] = {
      {SDLK_EXCLAIM, 2}, {SDLK_AT, 3}, {SDLK_HASH, 4}, {SDLK_DOLLAR, 5}, {SDLK_CARET, 7}, {SDLK_AMPERSAND, 8},
      {SDLK_ASTERISK, 9}, {SDLK_LEFTPAREN, 10}, {SDLK_RIGHTPAREN, 11},
      {SDLK_MINUS, 12}, {SDLK_UNDERSCORE, 12}, {SDLK_EQUALS, 13}, {SDLK_PLUS, 13}, {SDLK_LEFTBRACKET, 26},
      {SDLK_RIGHTBRACKET, 27}, {SDLK_BACKSLASH, 43}, {SDLK_SEMICOLON, 39}, {SDLK_COLON, 39}, {SDLK_QUOTE, 40},
      {SDLK_QUOTEDBL, 40}, {SDLK_BACKQUOTE, 41}, {SDLK_COMMA, 51}, {SDLK_LESS, 51}, {SDLK_PERIOD, 52},
      {SDLK_GREATER, 52}, {SDLK_SLASH, 53}, {SDLK_QUESTION, 53},
      {SDLK_BACKSPACE, 14}, {SDLK_TAB, 15}, {SDLK_RETURN, 28}, {SDLK_ESCAPE, 1}, {SDLK_SPACE, 57},
      {SDLK_DELETE, 83}, {SDLK_PAUSE, 118}, {SDLK_BREAK, 118}, {SDLK_PRINT, 117}, {SDLK_SYSREQ, 117},
      {SDLK_MENU, 93},
      {SDLK_KP0, 115}, {SDLK_KP1, 112}, {SDLK_KP2, 113}, {SDLK_KP3, 114}, {SDLK_KP4, 108}, {SDLK_KP5, 109},
      {SDLK_KP6, 110}, {SDLK_KP7, 104}, {SDLK_KP8, 105}, {SDLK_KP9, 106}, {SDLK_KP_PERIOD, 116},
      {SDLK_KP_DIVIDE, 102}, {SDLK_KP_MULTIPLY, 55}, {SDLK_KP_MINUS, 74}, {SDLK_KP_PLUS, 78},
      {SDLK_KP_ENTER, 103}, {SDLK_KP_EQUALS, 13},
      {SDLK_UP, 72}, {SDLK_DOWN, 80}, {SDLK_RIGHT, 77}, {SDLK_LEFT, 75}, {SDLK_INSERT, 82}, {SDLK_HOME, 71},
      {SDLK_END, 79}, {SDLK_PAGEUP, 73}, {SDLK_PAGEDOWN, 81},
      {SDLK_F11, 87}, {SDLK_F12, 88}, {SDLK_F13, 94}, {SDLK_F14, 95}, {SDLK_F15, 96},
      {SDLK_NUMLOCK, 69}, {SDLK_CAPSLOCK, 58}, {SDLK_SCROLLOCK, 70}, {SDLK_RSHIFT, 54}, {SDLK_LSHIFT, 42},
      {SDLK_RCTRL, 101}, {SDLK_LCTRL, 100}, {SDLK_RALT, 99}, {SDLK_LALT, 98}, {SDLK_RMETA, 92},
      {SDLK_LMETA, 91}, {SDLK_LSUPER, 91}, {SDLK_RSUPER, 92}, {SDLK_MODE, 99},
  };
  for (const auto& k : keys) t[k.sym] = k.scancode;
  // F1 to F10 are 59 to 68 in a row; F11 and later do not continue it and stand in the list above.
  for (int i = 0; i < 10; ++i) t[SDLK_F1 + i] = 59 + i;
  // Clear, Compose, Help, Power, Euro and Undo stay 0: ignored.
  return t;
}

const std::array<std::int32_t, SDLK_LAST> key_table = make_key_table();

}  // namespace

std::int32_t sdl_scancode_of_key(int sym) {
  // SDLK_LAST is the array's size, so a symbol equal to it is already outside.
  if (sym < 0 || sym >= SDLK_LAST) return 0;
  return key_table[sym];
}
