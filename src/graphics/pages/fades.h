// Palette fades and screen transitions. In 8-bit colour a fade changes only
// the screen palette; in 32-bit colour the same calls blend the picture
// itself, step by step. A fade-out leaves the flat-colour state behind
// (the screen shows one colour) until the next fade-in or transition.
#pragma once

#include <cstdint>

#include "graphics/draw/palette.h"

// max(1, ms / 16.67 rounded to nearest).
std::int32_t fade_steps(double ms);
// The eased value of step i of n: 1.5 t^2 + 0.5 t - t^3 with t = i / n.
double fade_easing(std::int32_t i, std::int32_t n);

void fade_palette(const RGBcolor* target, RGBcolor colour, double ms, bool fade_in);
void fadeout_to_colour(RGBcolor colour, double ms);
void fadeout_to_master_colour(std::int32_t index, double ms);
void fadeout_to_rgb(std::int32_t r, std::int32_t g, std::int32_t b, double ms);
void fadein_to_palette(const RGBcolor* palette, double ms);
void fadein_master_palette(double ms);
void screen_transition(std::int32_t from_page, std::int32_t to_page, double ms);

// The default length in ticks of a sprite dissolve of a kind (0-17).
std::int32_t default_dissolve_ticks(std::int32_t kind, std::int32_t width);
