// Each slice type's own picture, drawn before its children.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/debuglog.h"
#include "core/messages.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/gfxmath.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/uicolors.h"
#include "graphics/pages/pages.h"
#include "graphics/screens/boxes.h"
#include "graphics/text/fonts.h"
#include "graphics/text/text_measure.h"
#include "graphics/text/text_render.h"
#include "slices/slice_draw.h"
#include "slices/slice_types.h"

namespace {

constexpr std::int32_t kUiText = 13;
constexpr std::int32_t kUiCursor = 7;  // 7 and 8 alternate as the cursor blinks
constexpr std::int32_t kLineHeight = 10, kCharWidth = 8;
// An ellipse picture of up to this many pixels is kept between frames;
// a larger one is drawn afresh each time, only the part on the page.
constexpr std::int64_t kCachedEllipsePixels = 1 << 20;

std::int32_t colour(std::int32_t code) { return slice_color_to_index(code, true); }

// Rounding toward minus and plus infinity, for a positive d.
std::int64_t floor_div(std::int64_t n, std::int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }
std::int64_t ceil_div(std::int64_t n, std::int64_t d) { return n >= 0 ? (n + d - 1) / d : -(-n / d); }

// Where each line starts in the text it was split from: a line break the
// wrapping put in consumed a space or a line feed, or nothing when it cut a
// word.
std::vector<std::int32_t> line_starts(const std::string& text, const std::vector<std::string>& lines) {
  std::vector<std::int32_t> starts;
  starts.reserve(lines.size());
  std::size_t at = 0;
  for (const std::string& line : lines) {
    starts.push_back(std::int32_t(at));
    at += line.size();
    if (at < text.size() && (text[at] == ' ' || text[at] == '\n')) at++;
  }
  return starts;
}

// Whether lines printed in font at rows first to last (first <= last) all
// stay out of the page's clip rectangle: the renderer draws nothing of a
// line whose pen row (the row plus the font's offset) lies a glyph's
// height or more below the clip, or whose bottom (the pen row plus the
// line's height, the font's for an untagged line) lies a glyph's height or
// more above it. A list of hundreds of rows in a clipping scroll draws
// only the rows in view.
bool rows_out_of_view(std::int32_t first, std::int32_t last, std::int32_t font_number, std::int32_t page) {
  // Past +-50000 a row carries a placement code the renderer decodes.
  constexpr std::int32_t kPlainRows = 50000;
  const Font* font = get_font(font_number, false);
  Frame* f = page_frame(page);
  if (!font || !f || first < -kPlainRows || last > kPlainRows) return false;
  const ClipState& clip = get_cliprect(f);
  const std::int64_t glyph = std::max(font->h, 0), line = std::max({font->h, font->line_h, 0});
  return std::int64_t{first} + font->offset.y >= std::int64_t{clip.bottom} + glyph ||
         std::int64_t{last} + font->offset.y + line <= std::int64_t{clip.top} - glyph;
}

// A text that does not wrap and whose lines are all out of view: what
// drawing it leaves (its size, line count, blink phase and the text
// colours), without laying out its lines. False, having done nothing, for
// any other text.
bool skip_text_out_of_view(Slice* sl, TextSliceData* dat, std::int32_t col, std::int32_t page) {
  if (dat->wrap) return false;
  const std::string& s = dat->s;
  const std::int32_t count =
      s.find('\n') == std::string::npos ? 1 : 1 + std::int32_t(std::count(s.begin(), s.end(), '\n'));
  const std::int32_t first_line = std::max(0, dat->first_line);
  std::int32_t last = count - 1;
  if (dat->line_limit != -1) last = std::min<std::int64_t>(last, std::int64_t{first_line} + dat->line_limit - 1);
  if (first_line <= last) {
    const std::int32_t y_last = saturate_int32(sl->ScreenPos.y + std::int64_t{kLineHeight} * (last - first_line));
    if (!rows_out_of_view(sl->ScreenPos.y, y_last, dat->outline ? 1 : 0, page)) return false;
    textcolor(col, dat->outline ? 0 : colour(dat->bgcol));
  }
  dat->line_count = count;
  std::int32_t shown = count;
  if (dat->line_limit >= 0) shown = std::min(shown, dat->line_limit);
  sl->Size.y = kLineHeight * shown;
  dat->insert_tog ^= 1;
  dat->first_line = first_line;
  return true;
}

void draw_plain_text(Slice* sl, TextSliceData* dat, std::int32_t col, std::int32_t page) {
  if (skip_text_out_of_view(sl, dat, col, page)) return;
  std::vector<std::string> lines;
  SplitTextSliceLines(sl, lines);
  const std::int32_t count = std::int32_t(lines.size());
  std::int32_t shown = count;
  if (dat->line_limit >= 0) shown = std::min(shown, dat->line_limit);
  sl->Size.y = kLineHeight * shown;
  dat->insert_tog ^= 1;
  const std::int32_t cursor = dat->outline ? 9 : 8;
  dat->first_line = std::max(0, dat->first_line);
  std::int32_t last = count - 1;
  if (dat->line_limit != -1) last = std::min<std::int64_t>(last, std::int64_t{dat->first_line} + dat->line_limit - 1);
  const std::vector<std::int32_t> starts = line_starts(dat->s, lines);
  const std::int32_t bg = colour(dat->bgcol);
  for (std::int32_t i = dat->first_line; i <= last; i++) {
    const std::int32_t y = saturate_int32(sl->ScreenPos.y + std::int64_t{kLineHeight} * (i - dat->first_line));
    if (dat->show_insert) {
      const std::int32_t column = dat->insert - starts[std::size_t(i)];
      const std::int32_t end = i == last ? std::int32_t(dat->s.size()) + 1 : starts[std::size_t(i) + 1];
      if (column >= 0 && dat->insert < end)
        rectangle(saturate_int32(sl->ScreenPos.x + std::int64_t{kCharWidth} * column), y, cursor, cursor,
                  uilook_at(kUiCursor + dat->insert_tog), page);
    }
    // A line out of view leaves the text colours as printing it would.
    const bool out = rows_out_of_view(y, y, dat->outline ? 1 : 0, page);
    if (dat->outline) {
      if (out)
        textcolor(col, 0);
      else
        print_text_at(lines[std::size_t(i)], sl->ScreenPos.x, y, col, page, false, false);
    } else {
      textcolor(col, bg);
      if (!out) print_string(lines[std::size_t(i)], sl->ScreenPos.x, y, page);
    }
  }
}

void draw_rich_text(Slice* sl, TextSliceData* dat, std::int32_t col, std::int32_t page) {
  UpdateTextSlice(sl);
  const std::int32_t wide = rich_text_wrap_width(sl, dat->wrap != 0);
  std::int32_t font = dat->font ? dat->font : dat->outline ? 1 : 0;
  if (font < 0 || font >= FONT_SLOTS || !font_loaded(font)) font = 0;
  dat->insert_tog ^= 1;
  if (dat->show_insert) {
    TextCharPos pos;
    find_text_char_position(pos, dat->s, dat->insert, wide, font);
    rectangle(saturate_int32(std::int64_t{sl->ScreenPos.x} + pos.x),
              saturate_int32(std::int64_t{sl->ScreenPos.y} + pos.y), pos.w, pos.h,
              uilook_at(kUiCursor + dat->insert_tog), page);
  }
  textcolor(col, colour(dat->bgcol));
  print_string_font(dat->s, sl->ScreenPos.x, sl->ScreenPos.y, -1, page, wide, true, font);
}

// The first and last k of 0..count-1 whose line at start + k * step lies
// within 0..extent-1; first > last when there is none. Lines of step 0 all
// lie on the first.
std::pair<std::int64_t, std::int64_t> lines_on(std::int64_t start, std::int64_t step, std::int64_t count,
                                               std::int64_t extent) {
  if (step == 0) return start >= 0 && start < extent ? std::pair<std::int64_t, std::int64_t>{0, 0}
                                                     : std::pair<std::int64_t, std::int64_t>{0, -1};
  if (step < 0) {
    // Mirrored: the line at -start - k * step within -(extent-1)..0.
    start = -start;
    step = -step;
    const std::int64_t lo = -(extent - 1), hi = 0;
    return {std::max<std::int64_t>(0, ceil_div(lo - start, step)),
            std::min<std::int64_t>(count - 1, floor_div(hi - start, step))};
  }
  return {std::max<std::int64_t>(0, ceil_div(-start, step)),
          std::min<std::int64_t>(count - 1, floor_div(extent - 1 - start, step))};
}

}  // namespace

void DrawRectangleSlice(Slice* sl, std::int32_t page) {
  auto* dat = static_cast<RectangleSliceData*>(sl->SliceData);
  if (!dat) return;
  if (dat->style >= 0 && !dat->style_loaded) UpdateRectangleSliceStyle(dat);
  const std::int32_t border = dat->use_raw_box_border ? dat->raw_box_border : check_box_border(dat->border);
  Frame* f = page_frame(page);
  draw_rect_style(f, sl->ScreenPos, sl->Size, colour(dat->bgcol), dat->translucent, dat->fuzzfactor,
                  dat->fz_stationary != 0, dat->fz_zoom);
  draw_box_border(f, sl->ScreenPos, sl->Size, colour(dat->fgcol), border, dat->translucent);
}

void DrawLineSlice(Slice* sl, std::int32_t page) {
  const auto* dat = static_cast<LineSliceData*>(sl->SliceData);
  if (!dat) return;
  drawline_page(sl->ScreenPos.x, sl->ScreenPos.y, saturate_int32(std::int64_t{sl->ScreenPos.x} + sl->Size.x),
                saturate_int32(std::int64_t{sl->ScreenPos.y} + sl->Size.y), colour(dat->col), page);
}

void DrawEllipseSlice(Slice* sl, std::int32_t page) {
  auto* dat = static_cast<EllipseSliceData*>(sl->SliceData);
  if (!dat) return;
  // The most negative size has no 32-bit magnitude; it counts as the largest.
  const std::int32_t w = saturate_int32(std::llabs(sl->Size.x)), h = saturate_int32(std::llabs(sl->Size.y));
  if (w == 0 || h == 0) return;
  const std::int32_t x = saturate_int32(sl->ScreenPos.x + std::min<std::int64_t>(0, sl->Size.x));
  const std::int32_t y = saturate_int32(sl->ScreenPos.y + std::min<std::int64_t>(0, sl->Size.y));
  const double cx = w * 0.5 - 0.5, cy = h * 0.5 - 0.5;
  if (std::int64_t{w} * h > kCachedEllipsePixels) {
    // Too large to keep whole: only the part on the page is drawn, afresh.
    frame_unload(&dat->frame);
    VisiblePart seen;
    if (!visible_part(page_frame(page), x, y, w, h, seen)) return;
    const ClipState page_clip = get_cliprect();
    FramePtr part(frame_new(seen.size.x, seen.size.y, 1, true));
    if (!part) return report_engine_bug("null frame ptr for ellipse slice " + SliceDebugPath(sl));
    draw_ellipse_part(part.get(), seen.origin.x, seen.origin.y, cx, cy, cx, colour(dat->bordercol),
                      colour(dat->fillcol), cy);
    get_cliprect() = page_clip;
    frame_draw_page(part.get(), nullptr, seen.at.x, seen.at.y, true, page);
    return;
  }
  const bool cached = dat->frame && w == dat->last_w && h == dat->last_h && dat->bordercol == dat->last_bordercol &&
                      dat->fillcol == dat->last_fillcol;
  if (!cached) {
    frame_unload(&dat->frame);
    dat->frame = frame_new(w, h, 1, true);
    if (!dat->frame) return report_engine_bug("null frame ptr for ellipse slice " + SliceDebugPath(sl));
    // Drawing into another Frame takes the clip state over; the page's
    // narrowing must survive it.
    const ClipState page_clip = get_cliprect();
    draw_ellipse(dat->frame, cx, cy, cx, colour(dat->bordercol), colour(dat->fillcol), cy);
    get_cliprect() = page_clip;
    dat->last_w = w;
    dat->last_h = h;
    dat->last_bordercol = dat->bordercol;
    dat->last_fillcol = dat->fillcol;
  }
  frame_draw_page(dat->frame, nullptr, x, y, true, page);
}

void DrawTextSlice(Slice* sl, std::int32_t page) {
  auto* dat = static_cast<TextSliceData*>(sl->SliceData);
  if (!dat) return;
  const std::int32_t col = dat->col == 0 ? uilook_at(kUiText) : colour(dat->col);
  if (dat->use_render_text)
    draw_rich_text(sl, dat, col, page);
  else
    draw_plain_text(sl, dat, col, page);
}

void DrawGridSlice(Slice* sl, std::int32_t page) {
  const auto* dat = static_cast<GridSliceData*>(sl->SliceData);
  if (!dat || !dat->show) return;
  Frame* f = page_frame(page);
  const std::int32_t c = uilook_at(kUiText);
  const XYPair at = sl->ScreenPos;
  draw_box_outline(f, at.x, at.y, sl->Size.x, sl->Size.y, c, 1);
  const std::int32_t rows = std::max(1, dat->rows), cols = std::max(1, dat->cols);
  const std::int32_t cellw = sl->Size.x / cols, cellh = sl->Size.y / rows;
  // Each cell's top and left edges join into one line per row and one per
  // column; only the lines that can fall on the page are drawn, whatever
  // number of cells a document asks for.
  const std::int32_t width = saturate_int32(std::int64_t{cols} * cellw);
  const std::int32_t height = saturate_int32(std::int64_t{rows} * cellh);
  const auto [row0, row1] = lines_on(at.y, cellh, rows, f->h);
  for (std::int64_t row = row0; row <= row1; row++)
    frame_rectangle(f, at.x, saturate_int32(at.y + row * cellh), width, 1, c);
  const auto [col0, col1] = lines_on(at.x, cellw, cols, f->w);
  for (std::int64_t col = col0; col <= col1; col++)
    frame_rectangle(f, saturate_int32(at.x + col * cellw), at.y, 1, height, c);
}

void DrawMapSlice(Slice* sl, std::int32_t page) {
  const auto* dat = static_cast<MapSliceData*>(sl->SliceData);
  if (!dat || !dat->tiles || !dat->tileset) return;
  drawmap(dat->tiles, -sl->ScreenPos.x, -sl->ScreenPos.y, dat->tileset, page, dat->transparent != 0, dat->overlay,
          dat->pass, 0, -1, false, nullptr, dat->drawopts);
}

void DrawSpriteSlice(Slice* sl, std::int32_t page) {
  auto* dat = static_cast<SpriteSliceData*>(sl->SliceData);
  if (!dat) return;
  LoadSpriteSliceImage(sl, false);
  if (!dat->img.sprite) {
    report_engine_bug("null sprite ptr for slice");
    sl->Visible = 0;
    return;
  }
  if (dat->frame < 0 || dat->frame >= dat->img.sprite->arraylen) {
    report_engine_bug("out of range frame " + std::to_string(dat->frame) + " for slice " + SliceDebugPath(sl));
    dat->frame = 0;
  }
  draw_sprite_slice_image(sl, page, sl->ScreenPos);
}
