// Shared between the files of the video pages.
#pragma once

#include <cstdint>

void reset_present_state();
void reset_overlay_state();

struct Frame;
// Puts f (the caller's reference) into the slot, dropping what it held.
void set_page_frame(std::int32_t page, Frame* f);
void set_screen_bitdepth(std::int32_t depth);

struct DrawOptions;
// Draws src onto dest at 0,0 with the master palette, opaque: the one
// place the pages and fades reach frame drawing.
void draw_whole_frame(Frame* src, Frame* dest, const DrawOptions& opts);
