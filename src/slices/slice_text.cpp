/*
 * Splits a text slice's string into lines and sizes the slice to fit. UpdateTextSlice measures
 * rich text in one call, or else gets the lines from SplitTextSliceLines, which also records their
 * count. The width is written only without wrapping, since with wrapping it is what the layout
 * starts from.
 */
#include <algorithm>

#include "core/strings.h"
#include "graphics/pages/window.h"
#include "graphics/text/text_measure.h"
#include "slices/slice_types.h"

namespace {

constexpr std::int32_t kNoWrap = 999999999;

// What is left of the screen right of the slice, never below 1; taken wide
// since ScreenX may lie anywhere.
std::int32_t room_right_of(const Slice* sl, std::int32_t unit) {
  // Zero or negative when the slice starts at or past the right edge, which the clamp raises to 1.
  // At x 300 on a 320 wide screen, unit 8 gives 20 / 8 = 2.
  const std::int64_t room = (std::int64_t(get_resolution().x) - sl->ScreenPos.x) / unit;
  return std::int32_t(std::clamp<std::int64_t>(room, 1, kNoWrap));
}

TextSliceData* text_data(Slice* sl, const char* name) {
  return static_cast<TextSliceData*>(CheckedSliceData(sl, slText, name));
}

}  // namespace

std::int32_t rich_text_wrap_width(const Slice* sl, bool wrap) {
  if (!wrap) return kNoWrap;
  return sl->Size.x >= 8 ? sl->Size.x : room_right_of(sl, 1);
}

void SplitTextSliceLines(Slice* sl, std::vector<std::string>& lines) {
  lines.clear();
  TextSliceData* dat = text_data(sl, "SplitTextSliceLines");
  if (!dat) return;
  std::string text = dat->s;
  if (dat->wrap) {
    const std::int32_t chars = sl->Size.x >= 8 ? sl->Size.x / 8 : room_right_of(sl, 8);
    text = wordwrap(text, chars, "\n");
  }
  split_string(text, lines, "\n");
  dat->line_count = std::int32_t(lines.size());
}

void UpdateTextSlice(Slice* sl) {
  TextSliceData* dat = text_data(sl, "UpdateTextSlice");
  if (!dat) return;
  if (dat->use_render_text) {
    const XYPair size = text_size(dat->s, rich_text_wrap_width(sl, dat->wrap != 0), dat->outline ? 1 : 0);
    sl->Size.y = size.y;
    if (!dat->wrap) sl->Size.x = size.x;
    return;
  }
  std::vector<std::string> lines;
  SplitTextSliceLines(sl, lines);
  std::int32_t shown = std::int32_t(lines.size());
  // Limits only the height; line_count keeps the full number.
  if (dat->line_limit >= 0) shown = std::min(shown, dat->line_limit);
  sl->Size.y = 10 * shown;
  if (!dat->wrap) sl->Size.x = text_width(dat->s, 0);
}
