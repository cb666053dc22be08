// The sliding popup that game-data checks use for longer messages: a box of
// slices that slides up into the middle of the screen, scrolls its text,
// and slides away when the user closes it. The slice tree is a subsystem
// above this floor; the popup reaches it through the SliceSeam it fills.
#pragma once

#include <cstdint>
#include <string>

struct Slice;  // the slice tree's own record

// The layout fields the popup sets on its slices. 1 is centre for the
// alignments and anchors; fill -1 fills the parent.
struct PopupSliceLayout {
  std::int32_t y = 0;
  std::int32_t width = 0, height = 0;
  std::int32_t align_h = 0, align_v = 0, anchor_h = 0, anchor_v = 0;
  std::int32_t pad_top = 0, pad_left = 0, pad_right = 0, pad_bottom = 0;
  std::int32_t fill = 0;
};

// The scroll state handed to the scroll bar.
struct PopupScroll {
  std::int32_t top = 0;   // first shown line
  std::int32_t last = 0;  // last line
  std::int32_t size = 16; // page size
};

// The slice tree's operations, by the names the tree gives them. Null
// entries take least defaults: no slices are made (null), setting and
// drawing do nothing, the text has no lines.
struct SliceSeam {
  Slice* (*NewSliceByType)(std::int32_t type, Slice* parent, std::int32_t lookup) = nullptr;
  void (*set_layout)(Slice* sl, const PopupSliceLayout& layout) = nullptr;
  void (*set_y)(Slice* sl, std::int32_t y) = nullptr;
  // -999 (-3 for the borders) leaves a setting unchanged.
  void (*ChangeRectangleSlice)(Slice* sl, std::int32_t style, std::int32_t fg, std::int32_t bg, std::int32_t border,
                               std::int32_t translucency, std::int32_t fuzz, std::int32_t raw_border) = nullptr;
  // -999 leaves a colour unchanged, -2 a flag.
  void (*ChangeTextSlice)(Slice* sl, const std::string& text, std::int32_t colour, std::int32_t outline,
                          std::int32_t wrap, std::int32_t bg) = nullptr;
  std::int32_t (*text_first_line)(Slice* sl) = nullptr;
  void (*set_text_first_line)(Slice* sl, std::int32_t line) = nullptr;
  void (*set_text_lines_shown)(Slice* sl, std::int32_t lines) = nullptr;
  std::int32_t (*text_line_count)(Slice* sl) = nullptr;
  void (*DrawSlice)(Slice* root, std::int32_t page) = nullptr;
  // Deletes the slice with its subtree and nulls the reference.
  void (*DeleteSlice)(Slice** sl) = nullptr;
  // The menus' page scroll bar; the popup passes option 0 and box style 2.
  void (*draw_page_scrollbar)(const PopupScroll& state, std::int32_t option, std::int32_t page,
                              std::int32_t box_style) = nullptr;
};
void set_slice_seam(const SliceSeam& seam);
const SliceSeam& slice_seam();
void reset_slice_seam();

constexpr std::int32_t kSliceContainer = 2;
constexpr std::int32_t kSliceRectangle = 3;
constexpr std::int32_t kSliceText = 5;

// True when the Use control, either Enter key or Space was newly pressed.
bool confirm_key_pressed();

void slice_popup_message(const std::string& text);
