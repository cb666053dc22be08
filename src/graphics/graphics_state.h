// The graphics library's state as a whole: one routine puts every module of
// the library back to its state at program start.
#pragma once

// Stops the input polling thread; unloads the pages; empties the palette
// cache, the sprite cache (sets still held stay with their holders), the
// sprite-type table and the font table; puts back the text colours, the
// backend operation table, the surface slots, the polled input, the key
// arrays, the mouse state, the pointer confinement, the recording, the
// replay and the macro file, and every hook table (backend host, library,
// graphics, default graphics, frame drawing, game files, font files, sprite
// data, palettes, input, host tools); and resets the
// master, screen and game palettes, the calling thread's clip state, the
// window size, tick timing, presenting, overlays, blending and the progress
// area. Frames and surfaces still held by their callers stay. The core has a
// reset of its own (core/core_state.h).
void reset_graphics_state();
