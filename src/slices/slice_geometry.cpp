/*
 * Turns the relative settings of a slice into a screen position and, for filled slices, a size. A
 * refresh runs from the top down: the attach parent is brought up to date first, then its
 * ChildRefresh callback places the child, which by default means cutting the padding off the
 * parent's box and calling PlaceSliceInRect. RefreshSliceScreenPos does this for one slice and the
 * chain above it, RefreshSliceTree for the descendants too. SliceContentsBounds reads what the
 * last refresh left, while UpdateCoverSize works from the relative settings.
 */
#include "slices/slice_geometry.h"

#include <algorithm>

#include "core/debuglog.h"
#include "core/messages.h"

namespace {

// Offset of point 0, 1 or 2 along a length; other values act as 0.
std::int32_t point_along(std::int32_t which, std::int32_t length) {
  if (which == 1) return length / 2;
  if (which == 2) return length;
  return 0;
}

// Mode 0 keeps the near edge from falling before start, mode 2 keeps the far edge from passing the
// end, and other modes leave pos alone. With start 10, length 100 and size 30, mode 2 caps pos at
// 80. A size above length makes mode 2 return a position before start.
std::int32_t clamp_axis(std::int32_t mode, std::int32_t pos, std::int32_t start, std::int32_t length,
                        std::int32_t size) {
  if (mode == 0) return std::max(pos, start);
  if (mode == 2) return std::min(pos, saturate_int32(std::int64_t{start} + length - size));
  return pos;
}

// Puts the slice's anchor point on the rectangle's align point, then adds pos. A slice 30 wide,
// centred both ways with pos 5 in a rectangle at 20 that is 100 wide, lands at 20 + 5 + 50 - 15 =
// 60.
std::int32_t place_axis(std::int32_t start, std::int32_t pos, std::int32_t align, std::int32_t anchor) {
  return saturate_int32(std::int64_t{start} + pos + align - anchor);
}

// Each child is placed before its own children are visited, because they are measured against its
// fresh ScreenPos and Size. The index counts hidden children too.
void refresh_children(Slice* sl) {
  if (sl->ChildrenRefresh) sl->ChildrenRefresh(sl);
  std::int32_t i = 0;
  for (Slice* ch = sl->FirstChild; ch; ch = ch->NextSibling, ++i) {
    Slice* a = GetSliceRefreshAttachParent(ch);
    if (a && a->ChildRefresh) a->ChildRefresh(a, ch, i, false);
    refresh_children(ch);
  }
}


struct Bounds {
  std::int64_t left, top, right, bottom;
};

void take_bounds(const Slice* sl, Bounds& box) {
  box.left = std::min<std::int64_t>(box.left, sl->ScreenPos.x);
  box.top = std::min<std::int64_t>(box.top, sl->ScreenPos.y);
  box.right = std::max(box.right, std::int64_t{sl->ScreenPos.x} + sl->Size.x);
  box.bottom = std::max(box.bottom, std::int64_t{sl->ScreenPos.y} + sl->Size.y);
}

// The visible children of sl at depth, and theirs down to maxdepth (0 no
// limit).
void children_bounds(const Slice* sl, Bounds& box, std::int32_t maxdepth, std::int32_t depth) {
  for (const Slice* ch = sl->FirstChild; ch; ch = ch->NextSibling) {
    // A hidden child takes its whole subtree out of the bounds, even descendants that are marked
    // visible.
    if (!ch->Visible) continue;
    take_bounds(ch, box);
    if (maxdepth == 0 || depth < maxdepth) children_bounds(ch, box, maxdepth, depth + 1);
  }
}

}  // namespace

std::int32_t SliceXAlign(Slice* sl, std::int32_t wide) {
  if (!sl) return debug("SliceXAlign null ptr"), 0;
  return point_along(sl->AlignHoriz, wide);
}
std::int32_t SliceYAlign(Slice* sl, std::int32_t high) {
  if (!sl) return debug("SliceYAlign null ptr"), 0;
  return point_along(sl->AlignVert, high);
}
std::int32_t SliceXAnchor(Slice* sl) {
  if (!sl) return debug("SliceXAnchor null ptr"), 0;
  return point_along(sl->AnchorHoriz, sl->Size.x);
}
std::int32_t SliceYAnchor(Slice* sl) {
  if (!sl) return debug("SliceYAnchor null ptr"), 0;
  return point_along(sl->AnchorVert, sl->Size.y);
}
std::int32_t SliceEdgeX(Slice* sl, std::int32_t edge) {
  if (!sl) return debug("SliceEdgeX null ptr"), 0;
  return point_along(edge, sl->Size.x);
}
std::int32_t SliceEdgeY(Slice* sl, std::int32_t edge) {
  if (!sl) return debug("SliceEdgeY null ptr"), 0;
  return point_along(edge, sl->Size.y);
}

// The width or height comes out negative when the paddings exceed the size; it is not raised to
// zero here.
XYWHRect SliceContentBox(Slice* sl) {
  return {saturate_int32(std::int64_t{sl->ScreenPos.x} + sl->PaddingLeft),
          saturate_int32(std::int64_t{sl->ScreenPos.y} + sl->PaddingTop),
          saturate_int32(std::int64_t{sl->Size.x} - sl->PaddingLeft - sl->PaddingRight),
          saturate_int32(std::int64_t{sl->Size.y} - sl->PaddingTop - sl->PaddingBottom)};
}

// Anchor and clamp work with the size the slice had on entry. Filling comes last and overrides
// both on the axes it covers.
void PlaceSliceInRect(Slice* sl, const XYWHRect& rect) {
  sl->ScreenPos.x = place_axis(rect.x, sl->Pos.x, SliceXAlign(sl, rect.wide), SliceXAnchor(sl));
  sl->ScreenPos.y = place_axis(rect.y, sl->Pos.y, SliceYAlign(sl, rect.high), SliceYAnchor(sl));
  sl->ScreenPos.x = clamp_axis(sl->ClampHoriz, sl->ScreenPos.x, rect.x, rect.wide, sl->Size.x);
  sl->ScreenPos.y = clamp_axis(sl->ClampVert, sl->ScreenPos.y, rect.y, rect.high, sl->Size.y);
  if (!sl->Fill) return;
  // FillMode 0 fills both axes, 1 the width alone and 2 the height alone; an axis that is not
  // filled keeps its aligned and clamped position.
  if (sl->FillMode == 0 || sl->FillMode == 1) {
    sl->ScreenPos.x = rect.x;
    sl->Size.x = rect.wide;
  }
  if (sl->FillMode == 0 || sl->FillMode == 2) {
    sl->ScreenPos.y = rect.y;
    sl->Size.y = rect.high;
  }
}

void DefaultChildRefresh(Slice* par, Slice* ch, std::int32_t, bool visibleonly) {
  if (!ch) return debug("DefaultChildRefresh null ptr");
  if (visibleonly && !ch->Visible) return;
  PlaceSliceInRect(ch, SliceContentBox(par));
}

// AttachToScreen wins over Attach, which wins over Parent; a slice with none of them is measured
// against the screen.
Slice* GetSliceRefreshAttachParent(Slice* sl) {
  if (!sl) {
    debug("GetSliceRefreshAttachParent null ptr");
    return nullptr;
  }
  if (sl->AttachToScreen) return ScreenSlice();
  if (sl->Attach) return sl->Attach;
  if (sl->Parent) return sl->Parent;
  return ScreenSlice();
}

void RefreshSliceScreenPos(Slice* sl) {
  if (!sl) return;
  Slice* a = GetSliceRefreshAttachParent(sl);
  if (!a || a == sl) return;
  // The climb ends at the screen slice. Ancestors must be settled first, as the callbacks below
  // read their ScreenPos and Size.
  if (a != ScreenSlice()) RefreshSliceScreenPos(a);
  if (sl->Parent && sl->Parent->ChildrenRefresh) sl->Parent->ChildrenRefresh(sl->Parent);
  // The climb does not know the child's index, so it passes -1, which the grid, select and panel
  // callbacks replace by looking it up.
  if (a->ChildRefresh) a->ChildRefresh(a, sl, -1, false);
}

void RefreshSliceTree(Slice* sl) {
  if (!sl) return;
  RefreshSliceScreenPos(sl);
  refresh_children(sl);
}

// Child sizes are read as they stand, so nested covering slices have to be updated from the
// innermost outwards.
void UpdateCoverSize(Slice* sl) {
  if (!sl || sl->SliceType == slGrid || sl->SliceType == slPanel || sl->SliceType == slLayout) return;
  std::int64_t needw = 0;
  std::int64_t needh = 0;
  for (Slice* ch = sl->FirstChild; ch; ch = ch->NextSibling) {
    if (!ch->Visible) continue;
    const std::int64_t dx = std::int64_t{ch->Pos.x} - SliceXAnchor(ch);
    const std::int64_t dy = std::int64_t{ch->Pos.y} - SliceYAnchor(ch);
    // Gives the smallest length that holds a child whose near edge lies d past its align point.
    // For a centred child 20 wide with a centred anchor and Pos 5, d is -5 and the result is
    // max(10, 30) = 30, which puts the child at 10 to 30.
    const auto need = [](std::int32_t align, std::int64_t d, std::int64_t size) {
      if (align == 2) return -d;
      if (align == 1) return std::max(-2 * d, 2 * (d + size));
      return d + size;
    };
    // An axis that the child fills takes its length from this slice, so counting it would make the
    // size depend on itself.
    if (!ch->Fill || ch->FillMode == 2) needw = std::max(needw, need(ch->AlignHoriz, dx, ch->Size.x));
    if (!ch->Fill || ch->FillMode == 1) needh = std::max(needh, need(ch->AlignVert, dy, ch->Size.y));
  }
  if (sl->CoverChildren & 1)
    sl->Size.x = saturate_int32(std::max<std::int64_t>(0, needw + sl->PaddingLeft + sl->PaddingRight));
  if (sl->CoverChildren & 2)
    sl->Size.y = saturate_int32(std::max<std::int64_t>(0, needh + sl->PaddingTop + sl->PaddingBottom));
}

// Changes Pos but not ScreenPos, so the slice needs another refresh before its new place shows.
// The outer slice's padding is not taken into account.
void SliceClamp(Slice* outer, Slice* sl) {
  if (!outer || !sl) return;
  if (sl->Fill) return debug_at_errlvl(ErrorLevel::ErrorLine, "SliceClamp cannot move slices with .Fill=ON");
  RefreshSliceScreenPos(outer);
  RefreshSliceScreenPos(sl);
  const auto moved = [](std::int32_t pos, std::int32_t screen, std::int32_t outerscreen, std::int32_t size,
                        std::int32_t outersize) {
    const std::int64_t d = std::int64_t{screen} - outerscreen;
    // Overhang at the near edge is handled first, then at the far edge. With an outer width of
    // 100, a slice 20 wide at distance 90 overhangs by 10, so Pos drops by 10.
    const std::int64_t shift = d < 0 ? d : std::max<std::int64_t>(0, d + size - outersize);
    return saturate_int32(pos - shift);
  };
  sl->Pos.x = moved(sl->Pos.x, sl->ScreenPos.x, outer->ScreenPos.x, sl->Size.x, outer->Size.x);
  sl->Pos.y = moved(sl->Pos.y, sl->ScreenPos.y, outer->ScreenPos.y, sl->Size.y, outer->Size.y);
}

void SliceContentsBounds(Slice* sl, XYPair& topleft, XYPair& bottomright, std::int32_t maxdepth,
                         std::int32_t depth) {
  if (!sl) return;
  // The edges are gathered in 64 bits and cut to the int range once: the
  // largest of the cut edges is the cut largest edge.
  Bounds box;
  // Depth 0 starts a new box from sl itself, visible or not; a higher depth widens the box already
  // held in topleft and bottomright.
  if (depth == 0) {
    box.left = sl->ScreenPos.x, box.top = sl->ScreenPos.y;
    box.right = std::int64_t{sl->ScreenPos.x} + sl->Size.x, box.bottom = std::int64_t{sl->ScreenPos.y} + sl->Size.y;
  } else {
    box = {topleft.x, topleft.y, bottomright.x, bottomright.y};
    take_bounds(sl, box);
  }
  if (maxdepth == 0 || depth < maxdepth) children_bounds(sl, box, maxdepth, depth + 1);
  topleft = {saturate_int32(box.left), saturate_int32(box.top)};
  bottomright = {saturate_int32(box.right), saturate_int32(box.bottom)};
}

void SliceRealign(Slice* sl) {
  if (!sl) return debug("SliceRealign null ptr");
  sl->AlignHoriz = sl->AlignVert = sl->AnchorHoriz = sl->AnchorVert = 1;
}
