// Window size, scaling and colour mode: the size in game pixels that every
// new page takes, the zoom at which the backend shows it, the fitting of
// the pages to the window after every present, the 8/32-bit colour mode,
// and the small queries on the desktop and the television safe zone.
#pragma once

#include <cstdint>

#include "core/xypair.h"

// Stores the page's size in record; true when it differed. A null record
// gives false.
bool page_size_changed(XYPair* record, std::int32_t page);
bool check_screen_resized(bool clear_mask);

XYPair get_resolution();
void set_resolution(std::int32_t w, std::int32_t h);
void try_set_resolution(std::int32_t w, std::int32_t h);
void lock_resolution();
void unlock_resolution(std::int32_t min_w, std::int32_t min_h);
XYPair minimum_resolution();
bool window_is_resizable();
void set_window_is_resizable(bool resizable);
void set_scale_factor(std::int32_t zoom, bool change_windowsize);
std::int32_t get_safe_zone_margin();
void set_safe_zone_margin(std::int32_t percent);
void get_desktop_size(std::int32_t& w, std::int32_t& h);
// Fits the pages to the window; runs after every present.
void apply_window_size();

bool using_32bit_color();
// 8 or 32.
std::int32_t screen_bitdepth();
void switch_to_32bit_color();
void switch_to_8bit_color();
void ensure_32bit_color();
void ensure_8bit_color();
// True when the new depth is 32.
bool toggle_32bit_color();

// The window size in game pixels, set without touching the pages (start-up
// and the backend's resize report go through here).
void set_window_size_state(XYPair size);

// 320 by 200, 8-bit, no minimum, not resizable, latch clear (for tests).
void reset_window_state();
