// Drawing primitives straight into a Frame: pixels, lines, filled, dithered
// and translucent rectangles, outlines, ellipses, backgrounds and box
// borders, and the per-thread clip rectangle that all drawing honours.
// Colours are master-palette indices unless stated; a 32-bit Frame gets the
// master palette's colour. Positions and sizes marked "aligned" may carry
// relative-position codes.
#pragma once

#include <cstdint>

#include "core/xypair.h"

struct Frame;

struct ClipState {
  Frame* frame;  // the Frame the rectangle belongs to; not a counted reference
  std::int32_t left, top, right, bottom;  // inclusive
};

// The calling thread's clip state; a Frame other than its current one resets
// the rectangle to that Frame's whole area.
ClipState& get_cliprect(Frame* f = nullptr);
// The calling thread's clip state as a new thread has it: no Frame.
void reset_cliprect();
void setclip(std::int32_t left = 0, std::int32_t top = 0, std::int32_t right = 999999, std::int32_t bottom = 999999,
             Frame* f = nullptr);
// Intersects the clip rectangle with the one given; true when it is not
// empty.
bool shrinkclip(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, Frame* f = nullptr);

// Limited by the Frame's bounds only. On a 32-bit Frame c is the 32-bit
// colour itself.
void PUTPIXEL(Frame* f, std::int32_t x, std::int32_t y, std::uint32_t c);
// dash_cycle 0 draws a solid line; otherwise dash_len of every dash_cycle
// pixels inside the clip rectangle.
void DRAWLINE(Frame* f, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t c,
              std::int32_t dash_cycle = 0, std::int32_t dash_len = 0);
void drawline_page(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t c,
                   std::int32_t page, std::int32_t dash_cycle = 0, std::int32_t dash_len = 0);
// All four aligned; a negative size extends left or up from x or y.
void frame_rectangle(Frame* f, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t c);
void rectangle(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t c, std::int32_t page);
// A regular stipple over about fuzzfactor percent of zoom-sized cells.
void fuzzyrect(Frame* f, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t c,
               std::int32_t fuzzfactor = 50, bool stationary = false, std::int32_t zoom = 1, std::int32_t offset = 0);
void fuzzyrect_page(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t c, std::int32_t page,
                    std::int32_t fuzzfactor = 50, bool stationary = false, std::int32_t zoom = 1,
                    std::int32_t offset = 0);
// rgbcolour is 0xRRGGBB, opacity 0 to 1.
void TRANS_RECTANGLE(Frame* f, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                     std::uint32_t rgbcolour, double opacity);
// Style 0 solid, 1 fuzzy, 2 nothing, 3 translucent by fuzzfactor percent.
void draw_rect_style(Frame* f, XYPair pos, XYPair size, std::int32_t c, std::int32_t style,
                     std::int32_t fuzzfactor = 50, bool fz_stationary = false, std::int32_t fz_zoom = 1);
void draw_box_outline(Frame* f, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t c,
                      std::int32_t thickness = 1);
// A dotted outline moving with the tick counter; c -1 is the UI text colour.
void draw_rect_outline_pixels(Frame* f, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                              std::int32_t c);
// angle in radians; fillcol -1 is not filled; semiminor 0 is a circle.
void draw_ellipse(Frame* f, double x, double y, double radius, std::int32_t c, std::int32_t fillcol = -1,
                  double semiminor = 0.0, double angle = 0.0);
// The pixels a whole-picture Frame with its full clip rectangle would get
// from draw_ellipse, for the part of the picture whose top-left pixel is
// (left, top): f holds that part, at any size.
void draw_ellipse_part(Frame* f, std::int64_t left, std::int64_t top, double x, double y, double radius,
                       std::int32_t c, std::int32_t fillcol = -1, double semiminor = 0.0, double angle = 0.0);
// c >= 0 fills with c; -1 a moving chequer, other negatives a still one.
void draw_background(Frame* f, std::int32_t c, std::int32_t counter, std::int32_t x, std::int32_t y, std::int32_t w,
                     std::int32_t h);
// Box edges from the 16 pieces of box-border sprite `border`; -1 draws only
// a 1-pixel outline in c, style 2 omits that outline.
void draw_box_border(Frame* f, XYPair pos, XYPair size, std::int32_t c, std::int32_t border, std::int32_t style = 0);

// The text area of the progress display shown while game data is upgraded.
struct ProgressTextArea {
  std::int32_t left_margin = 0;
  std::int32_t text_x = 0;
  std::int32_t text_y = 0;  // the first text line
  std::int32_t band_top = 0;
  std::int32_t band_height = 0;
  std::int32_t background = 0;
};
const ProgressTextArea& progress_text_area();
void reset_progress_text_area();
// Makes the band of the current page from row top to row page.h - bottom - 1
// that text area and clears it to the UI background colour.
void clear_page_band(std::int32_t top, std::int32_t bottom);
