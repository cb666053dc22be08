// The built-in backend "sdl": the game's picture in a window or fullscreen
// through the SDL 1.2 API, with keyboard, mouse and joystick input, all on
// the main thread. This header holds no SDL types.
#pragma once

#include <cstdint>
#include <vector>

#include "core/xypair.h"

struct BackendProcs;

// Fills a table with this backend's operations; answers 1.
std::int32_t gfx_sdl_setprocptrs(BackendProcs& procs);

// Sets the screen mode for the frame size at the current zoom; 1 on success.
// bpp 0 takes the display's own depth. quiet skips the log lines.
std::int32_t gfx_sdl_setvideomode(std::int32_t bpp, bool quiet);

// ---- For tests (the reset is also part of the platform library's) ----

// Back to the state before the first gfx_init, SDL stopped when it runs.
void gfx_sdl_reset_state();
// The screen surface's pixels as 0xRRGGBB words, row after row, enlarged
// as SDL enlarges them into the window when its renderer scales; false when
// there is no screen.
bool gfx_sdl_read_screen(std::vector<std::uint32_t>& pixels, XYPair& size);
// The X11 window of the screen, 0 when there is none (another video driver).
unsigned long gfx_sdl_x11_window();
// The X Display of that window (an Xlib Display*), null without one.
void* gfx_sdl_x11_display();
// How much SDL enlarges the screen surface into the window: the zoom when
// SDL's renderer scales the picture, 1 when the backend zooms it itself.
std::int32_t gfx_sdl_window_scale();
// Bits per pixel of the screen surface, 0 without one.
std::int32_t gfx_sdl_screen_bpp();
// How often the backend has set colours on the screen or its buffer.
std::int64_t gfx_sdl_colour_sets();
// Puts an event into SDL's queue as the window system would: a key
// (an SDL 1.2 key symbol, its character, Alt held or not), a mouse button
// (SDL numbering: 1 left, 2 middle, 3 right, 4 and 5 the wheel) or a window
// resize. False when SDL refused it.
bool gfx_sdl_push_key(bool pressed, std::int32_t sym, std::int32_t unicode, bool alt);
bool gfx_sdl_push_mouse_button(bool pressed, std::int32_t button);
bool gfx_sdl_push_resize(std::int32_t w, std::int32_t h);
