// The built-in backend "fb", the fallback every build has: the game's
// 320 by 200 picture through the small framebuffer library (fbruntime.h),
// enlarged by an integer zoom, optionally letterboxed, in 8 or 32 bits.
// It reads keys by polling, so it needs the graphics library's input
// polling thread.
#pragma once

#include <cstdint>

struct BackendProcs;

// Fills a table with this backend's operations; answers 1.
std::int32_t gfx_fb_setprocptrs(BackendProcs& procs);

// Back to the state before the first gfx_init, its screen closed when open.
void gfx_fb_reset_state();
