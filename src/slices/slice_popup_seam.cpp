// The sliding popup of the screens is built of this tree's slices; the
// screens sit below the tree and reach it through their seam.
#include "graphics/screens/slice_popup.h"
#include "slices/slice_draw.h"
#include "slices/slice_types.h"

namespace {

// Every field named here is overwritten on each call, while Pos.x is left as it was; a null slice
// is ignored.
void set_layout(Slice* sl, const PopupSliceLayout& layout) {
  if (!sl) return;
  sl->Pos.y = layout.y;
  sl->Size = {layout.width, layout.height};
  sl->AlignHoriz = layout.align_h;
  sl->AlignVert = layout.align_v;
  sl->AnchorHoriz = layout.anchor_h;
  sl->AnchorVert = layout.anchor_v;
  sl->PaddingTop = layout.pad_top;
  sl->PaddingLeft = layout.pad_left;
  sl->PaddingRight = layout.pad_right;
  sl->PaddingBottom = layout.pad_bottom;
  sl->Fill = layout.fill;
}

// Moves the slice vertically without disturbing the rest of what set_layout gave it.
void set_y(Slice* sl, std::int32_t y) {
  if (sl) sl->Pos.y = y;
}

// The seam passes the edge colour before the fill colour.
void change_rectangle(Slice* sl, std::int32_t style, std::int32_t fg, std::int32_t bg, std::int32_t border,
                      std::int32_t translucency, std::int32_t fuzz, std::int32_t raw_border) {
  // bg and fg trade places here; both are plain integers, so a mistaken order would still compile.
  ChangeRectangleSlice(sl, style, bg, fg, border, translucency, fuzz, raw_border);
}

void change_text(Slice* sl, const std::string& text, std::int32_t col, std::int32_t outline, std::int32_t wrap,
                 std::int32_t bg) {
  ChangeTextSlice(sl, text, col, outline, wrap, bg);
}

// The type is tested before the record is fetched, so the four accessors below need only a null
// test to cope with a null slice or one of another type.
TextSliceData* text_of(Slice* sl) { return sl && sl->SliceType == slText ? GetTextSliceData(sl) : nullptr; }

// A result of 0 can also mean that sl is no text slice.
std::int32_t first_line(Slice* sl) {
  const TextSliceData* dat = text_of(sl);
  return dat ? dat->first_line : 0;
}
// The line is stored as given, with no check against line_count.
void set_first_line(Slice* sl, std::int32_t line) {
  if (TextSliceData* dat = text_of(sl)) dat->first_line = line;
}
void set_lines_shown(Slice* sl, std::int32_t lines) {
  if (TextSliceData* dat = text_of(sl)) dat->line_limit = lines;
}
std::int32_t line_count(Slice* sl) {
  const TextSliceData* dat = text_of(sl);
  return dat ? dat->line_count : 0;
}

// sl itself must not be null, as it is dereferenced before DeleteSlice is called.
void delete_slice(Slice** sl) { DeleteSlice(*sl); }

}  // namespace

// The table is filled completely before set_slice_seam receives it.
void install_slice_popup_seam() {
  SliceSeam seam;
  seam.NewSliceByType = NewSliceByType;
  seam.set_layout = set_layout;
  seam.set_y = set_y;
  seam.ChangeRectangleSlice = change_rectangle;
  seam.ChangeTextSlice = change_text;
  seam.text_first_line = first_line;
  seam.set_text_first_line = set_first_line;
  seam.set_text_lines_shown = set_lines_shown;
  seam.text_line_count = line_count;
  seam.DrawSlice = draw_slice_tree;
  seam.DeleteSlice = delete_slice;
  set_slice_seam(seam);
}
