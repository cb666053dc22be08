// Screenshots: the configured format, numbered names that never overwrite
// an earlier screenshot, the F12 key with its burst while held, and the
// pictures the video recorders stack.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/draw/palette.h"

struct Frame;

// The file written, "" when none. basename "" takes the next numbered name;
// page -1 is the shown page (the backend's own screenshot when it has one).
std::string take_screenshot(const std::string& basename, std::int32_t page, bool show_message);
// A base name (no extension) in the current folder that no screenshot
// uses: the game's prefix and four digits, five past 9999; "" when every
// number up to 99999 is taken.
std::string next_screenshot_name();
// The F12 handling, run with every presented page.
void screenshot_key_check(std::int32_t page);
// The settings are read again at the next screenshot.
void forget_screenshot_settings();
// The last shown page as basename + ".bmp".
void export_screen_bmp(const std::string& basename);
// A new 32-bit Frame: the page with the image file below it; null without
// the file or image.
Frame* combined_screen(std::int32_t page, const RGBcolor* pal, const std::string& filename);

void reset_screenshot_state();
