#include "slices/slice_draw.h"

#include "core/debuglog.h"
#include "core/messages.h"
#include "gamedata/session.h"
#include "graphics/draw/blit.h"
#include "graphics/draw/gfxmath.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/uicolors.h"
#include "graphics/pages/pages.h"
#include "slices/slice_geometry.h"
#include "slices/slice_motion.h"
#include "slices/slice_types.h"

namespace {

constexpr std::int32_t kGenBlendAlgorithm = 233;
constexpr std::int32_t kScrollBarThickness = 4;

std::vector<SliceContext*> g_contexts;
std::int32_t g_drawn = 0;

// The clip state of the page's Frame, narrowed for one stretch of drawing
// and put back when it goes out of scope, so narrowings nest.
class ClipNarrowing {
 public:
  explicit ClipNarrowing(std::int32_t page) : frame_(page_frame(page)), saved_(get_cliprect(frame_)) {}
  ClipNarrowing(const ClipNarrowing&) = delete;
  ClipNarrowing& operator=(const ClipNarrowing&) = delete;
  ~ClipNarrowing() { get_cliprect() = saved_; }
  // To the box at (x, y) of that size, reckoned wide since the edges come
  // from document-sized values. False when nothing of the page remains
  // visible.
  bool narrow(std::int64_t x, std::int64_t y, std::int64_t wide, std::int64_t high) {
    return shrinkclip(saturate_int32(x), saturate_int32(y), saturate_int32(x + wide - 1),
                      saturate_int32(y + high - 1), frame_);
  }
  // Back to the state it was made with, for the next narrowing.
  void restore() { get_cliprect() = saved_; }

 private:
  Frame* frame_;
  ClipState saved_;
};

// The slice a child is placed in, as GetSliceRefreshAttachParent gives it,
// without the call for a child placed in its parent.
Slice* attach_parent(Slice* sl) {
  if (!sl->AttachToScreen && !sl->Attach && sl->Parent) return sl->Parent;
  return GetSliceRefreshAttachParent(sl);
}

// Whether the placing leaves a hidden child as it is when asked to place
// only visible ones, so that it need not be called for one.
bool leaves_hidden_child(SliceChildRefreshProc refresh) {
  return refresh == DefaultChildRefresh || refresh == GridChildRefresh || refresh == PanelChildRefresh;
}

void draw_children_in_order(Slice* sl, std::int32_t page) {
  std::int32_t index = 0;
  for (Slice* ch = sl->FirstChild; ch; ch = ch->NextSibling) DrawSliceRecurse(ch, page, index++);
}

// One bar along the slice's lower edge (axis 0) or its right edge (axis 1),
// when the content box is longer on that axis than the slice.
void draw_scroll_bar(Slice* sl, std::int32_t page, std::int32_t axis, XYPair boxstart, XYPair boxend,
                     const BoxStyle& look) {
  const std::int32_t size = axis == 0 ? sl->Size.x : sl->Size.y;
  const std::int64_t extent = axis == 0 ? std::int64_t{boxend.x} - boxstart.x : std::int64_t{boxend.y} - boxstart.y;
  if (extent <= size) return;
  const double ratio = double(size) / double(extent);
  const std::int32_t screen = axis == 0 ? sl->ScreenPos.x : sl->ScreenPos.y;
  const std::int32_t start = axis == 0 ? boxstart.x : boxstart.y;
  const std::int32_t thumb_at =
      saturate_int32(std::int64_t{screen} + round_to_int(ratio * (double(screen) - double(start))));
  const std::int32_t thumb_len = round_to_int(ratio * (double(size) + 1.0));
  if (axis == 0) {
    const std::int32_t y = saturate_int32(std::int64_t{sl->ScreenPos.y} + sl->Size.y);
    rectangle(screen, y, size, kScrollBarThickness, look.bgcol, page);
    rectangle(thumb_at, y, thumb_len, kScrollBarThickness, look.edgecol, page);
  } else {
    const std::int32_t x = saturate_int32(std::int64_t{sl->ScreenPos.x} + sl->Size.x);
    rectangle(x, screen, kScrollBarThickness, size, look.bgcol, page);
    rectangle(x, thumb_at, kScrollBarThickness, thumb_len, look.edgecol, page);
  }
}

}  // namespace

void draw_slice_tree(Slice* root, std::int32_t page) {
  blend_algorithm = gen()[kGenBlendAlgorithm];
  // A Draw may draw another tree (DRAWSLICEAT); the path it was called on
  // keeps its contexts, and pops them, once that tree is done.
  std::vector<SliceContext*> outer;
  outer.swap(g_contexts);
  DrawSliceRecurse(root, page, -1);
  g_contexts.swap(outer);
}

void DRAWSLICEAT(Slice* sl, std::int32_t x, std::int32_t y, std::int32_t wide, std::int32_t high, std::int32_t page,
                 bool zero_position) {
  if (!sl) return report_engine_bug("DRAWSLICEAT: null ptr");
  Slice* parent = sl->Parent;
  Slice* next = sl->NextSibling;
  Slice* root = NewSliceByType(slContainer, nullptr, 0);
  if (!root) return;
  root->Pos = {x, y};
  root->Size = {wide, high};
  root->Visible = -1;
  SetSliceParent(sl, root);
  const XYPair pos = sl->Pos;
  if (zero_position) sl->Pos = {0, 0};
  draw_slice_tree(root, page);
  if (next)
    InsertSliceBefore(next, sl);
  else if (parent)
    SetSliceParent(sl, parent);
  else
    OrphanSlice(sl);
  if (zero_position) sl->Pos = pos;
  DeleteSlice(root);
}

void DrawSliceRecurse(Slice* sl, std::int32_t page, std::int32_t childindex) {
  if (!sl) return debug("DrawSliceRecurse null ptr");
  if (Slice* attach = attach_parent(sl); attach && attach->ChildRefresh &&
                                          (sl->Visible || !leaves_hidden_child(attach->ChildRefresh)))
    attach->ChildRefresh(attach, sl, childindex, true);
  if (!sl->Visible) return;
  if (sl->CoverChildren) UpdateCoverSize(sl);
  const bool pushed = sl->Context != nullptr;
  if (pushed) g_contexts.push_back(sl->Context);
  if (sl->Draw) {
    g_drawn++;
    sl->Draw(sl, page);
  }
  if (sl->AutoSort) AutoSortChildren(sl);
  if (sl->ChildDraw) sl->ChildDraw(sl, page);
  if (pushed) g_contexts.pop_back();
}

void DefaultChildDraw(Slice* sl, std::int32_t page) {
  if (!sl) return debug("DefaultChildDraw null ptr");
  if (sl->ChildrenRefresh) sl->ChildrenRefresh(sl);
  if (!sl->Clip) return draw_children_in_order(sl, page);
  ClipNarrowing clip(page);
  if (!clip.narrow(std::int64_t{sl->ScreenPos.x} + sl->PaddingLeft, std::int64_t{sl->ScreenPos.y} + sl->PaddingTop,
                   std::int64_t{sl->Size.x} - sl->PaddingLeft - sl->PaddingRight,
                   std::int64_t{sl->Size.y} - sl->PaddingTop - sl->PaddingBottom))
    return;
  draw_children_in_order(sl, page);
}

void GridChildDraw(Slice* sl, std::int32_t page) {
  if (!sl || sl->SliceType != slGrid) return debug("GridChildDraw illegal slice type");
  if (!sl->Clip) return DefaultChildDraw(sl, page);
  const auto* dat = static_cast<GridSliceData*>(sl->SliceData);
  if (!dat) return;
  const std::int32_t rows = std::max(1, dat->rows), cols = std::max(1, dat->cols);
  const std::int32_t cellw = sl->Size.x / cols, cellh = sl->Size.y / rows;
  ClipNarrowing clip(page);
  Slice* ch = sl->FirstChild;
  std::int32_t index = 0;
  for (std::int32_t row = 0; row < rows && ch; row++)
    for (std::int32_t col = 0; col < cols && ch; col++, ch = ch->NextSibling, index++) {
      const std::int64_t left = sl->ScreenPos.x + std::int64_t{col} * cellw;
      const std::int64_t top = sl->ScreenPos.y + std::int64_t{row} * cellh;
      if (clip.narrow(left + sl->PaddingLeft, top + sl->PaddingTop,
                      std::int64_t{cellw} - sl->PaddingLeft - sl->PaddingRight,
                      std::int64_t{cellh} - sl->PaddingTop - sl->PaddingBottom))
        DrawSliceRecurse(ch, page, index);
      clip.restore();
    }
}

void PanelChildDraw(Slice* sl, std::int32_t page) {
  if (!sl) return debug("PanelChildDraw null ptr");
  ClipNarrowing clip(page);
  Slice* ch = sl->FirstChild;
  for (std::int32_t index = 0; index < 2 && ch; index++, ch = ch->NextSibling) {
    if (sl->Clip) {
      XYWHRect area{};
      CalcPanelArea(area, sl, index);
      const bool visible = clip.narrow(area.x, area.y, area.wide, area.high);
      if (visible) DrawSliceRecurse(ch, page, index);
      clip.restore();
    } else {
      DrawSliceRecurse(ch, page, index);
    }
  }
}

void ScrollChildDraw(Slice* sl, std::int32_t page) {
  if (!sl) return debug("ScrollChildDraw null ptr");
  DefaultChildDraw(sl, page);
  const auto* dat = static_cast<ScrollSliceData*>(sl->SliceData);
  if (!dat) return;
  XYPair boxstart{}, boxend{};
  SliceContentsBounds(sl, boxstart, boxend, dat->check_depth);
  const std::int32_t style = dat->style >= 0 && dat->style < kBoxStyleCount ? dat->style : 0;
  const BoxStyle look = boxlook()[std::size_t(style)];
  draw_scroll_bar(sl, page, 0, boxstart, boxend, look);
  draw_scroll_bar(sl, page, 1, boxstart, boxend, look);
}

const std::vector<SliceContext*>& slice_draw_context_stack() { return g_contexts; }
std::int32_t drawn_slice_count() { return g_drawn; }
void reset_drawn_slice_count() { g_drawn = 0; }

void reset_slice_draw_state() {
  g_contexts.clear();
  g_contexts.shrink_to_fit();
  g_drawn = 0;
}
