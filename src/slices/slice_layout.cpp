/*
 * Places the children of grid, select, panel and layout slices. The grid, select and panel
 * callbacks handle one child at a time: they work out its rectangle, or whether it shows, and
 * leave the final placing to the shared geometry code. A layout handles its children together:
 * LayoutChildrenRefresh sizes the filling ones, has SpaceRow measure off one row at a time, and
 * writes ScreenPos directly. SpaceRow keeps the spacing of the previous row in the layout's data,
 * so rows must be processed in order.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/debuglog.h"
#include "core/messages.h"
#include "slices/slice_types.h"

namespace {

// The axis numbers double as indexes into the two-element pos, size, cursor and screen arrays
// below.
constexpr std::int32_t kX = 0;
constexpr std::int32_t kY = 1;

// Axis and sign of a layout direction (0 up, 1 right, 2 down, 3 left).
std::int32_t dir_axis(std::int32_t dir) { return dir == 1 || dir == 3 ? kX : kY; }
std::int32_t dir_sign(std::int32_t dir) { return dir == 1 || dir == 2 ? 1 : -1; }

// Returns a reference into p, so the pair must outlive the result.
std::int32_t& along(XYPair& p, std::int32_t axis) { return axis == kX ? p.x : p.y; }

// The inner length of a slice on an axis; sizes and paddings from a
// document may be anything, so it saturates.
std::int32_t inner(const Slice* sl, std::int32_t axis) {
  return saturate_int32(axis == kX ? std::int64_t{sl->Size.x} - sl->PaddingLeft - sl->PaddingRight
                                   : std::int64_t{sl->Size.y} - sl->PaddingTop - sl->PaddingBottom);
}

// A percentage read from a document may be anything: the share saturates
// at the 32-bit range and NaN gives none.
std::int32_t floor_to_int32(double v) {
  // The range is tested before the cast because converting a double outside the int range is
  // undefined in C++.
  if (std::isnan(v)) return 0;
  v = std::floor(v);
  if (v <= double(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (v >= double(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return std::int32_t(v);
}


Slice* first_in_row(Slice* sl, bool skip_hidden) {
  while (skip_hidden && sl && !sl->Visible) sl = sl->NextSibling;
  return sl;
}
Slice* next_in_row(Slice* sl, bool skip_hidden) { return first_in_row(sl->NextSibling, skip_hidden); }

}  // namespace

// Padding is applied inside each cell, not around the grid. At width 100 with 3 columns and
// paddings of 2, cells are 33 wide, so column 1 starts at 35 and is 29 wide; the odd pixel stays
// unused at the right. Index 4 falls in column 1 of row 1.
void GridChildRefresh(Slice* par, Slice* ch, std::int32_t childindex, bool visibleonly) {
  if (!ch || !par) return debug("GridChildRefresh null ptr");
  if (visibleonly && !ch->Visible) return;
  const auto* dat = static_cast<GridSliceData*>(par->SliceData);
  if (!dat) return;
  const std::int32_t cols = std::max(1, dat->cols);
  const std::int32_t cellw = par->Size.x / cols;
  const std::int32_t cellh = par->Size.y / std::max(1, dat->rows);
  if (childindex < 0) childindex = SliceIndexInParent(ch);
  const std::int32_t col = childindex % cols;
  const std::int32_t row = childindex / cols;
  // Paddings from a document may be anything; the cell saturates.
  const XYWHRect rect{
      saturate_int32(std::int64_t{par->ScreenPos.x} + par->PaddingLeft + std::int64_t{col} * cellw),
      saturate_int32(std::int64_t{par->ScreenPos.y} + par->PaddingTop + std::int64_t{row} * cellh),
      saturate_int32(std::int64_t{cellw} - par->PaddingLeft - par->PaddingRight),
      saturate_int32(std::int64_t{cellh} - par->PaddingTop - par->PaddingBottom)};
  PlaceSliceInRect(ch, rect);
}

void SelectChildRefresh(Slice* par, Slice* ch, std::int32_t childindex, bool visibleonly) {
  if (!ch || !par) return debug("SelectChildRefresh null ptr");
  const auto* dat = static_cast<SelectSliceData*>(par->SliceData);
  if (!dat) return;
  if (childindex < 0) childindex = SliceIndexInParent(ch);
  // An override of 0 or more takes precedence over the stored index.
  const std::int32_t shown = dat->override >= 0 ? dat->override : dat->index;
  // Visible is rewritten on each refresh, and before DefaultChildRefresh, whose visibleonly test
  // must see the new value.
  ch->Visible = childindex == shown ? -1 : 0;
  DefaultChildRefresh(par, ch, childindex, visibleonly);
}

void PanelChildRefresh(Slice* par, Slice* ch, std::int32_t childindex, bool visibleonly) {
  if (!ch || !par) return debug("PanelChildRefresh null ptr");
  if (visibleonly && !ch->Visible) return;
  if (childindex < 0) childindex = SliceIndexInParent(ch);
  // A panel has two areas, so later children keep whatever position they had.
  if (childindex > 1) return;
  XYWHRect rect{};
  CalcPanelArea(rect, par, childindex);
  PlaceSliceInRect(ch, rect);
}

void CalcPanelArea(XYWHRect& rect, Slice* par, std::int32_t childindex) {
  if (!par) return debug("CalcPanelArea null par ptr");
  const auto* dat = static_cast<PanelSliceData*>(par->SliceData);
  if (childindex > 1 || !dat) {
    rect = {par->ScreenPos.x, par->ScreenPos.y, 0, 0};
    return;
  }
  const std::int32_t main = dat->vertical ? kY : kX;
  const std::int32_t cross = main == kX ? kY : kX;
  const std::int32_t nearmain = main == kX ? par->PaddingLeft : par->PaddingTop;
  const std::int32_t nearcross = cross == kX ? par->PaddingLeft : par->PaddingTop;
  // The padding between the two areas comes off first and the percentage applies to the rest. With
  // an inner length of 100, padding 4, percent 0.25 and no extra pixels, avail is 96, the primary
  // area gets 24 and the other 72. If child 0 is primary, child 1 starts 28 past the near padding.
  const std::int64_t avail = std::int64_t{inner(par, main)} - dat->padding;
  const std::int64_t primarylen = std::int64_t{floor_to_int32(double(avail) * dat->percent)} + dat->pixels;
  const std::int64_t len0 = dat->primary == 0 ? primarylen : avail - primarylen;
  const std::int64_t len1 = dat->primary == 1 ? primarylen : avail - primarylen;
  std::int64_t pos[2] = {0, 0}, size[2] = {0, 0};
  pos[main] = childindex == 0 ? nearmain : nearmain + len0 + dat->padding;
  size[main] = childindex == 0 ? len0 : len1;
  pos[cross] = nearcross;
  size[cross] = inner(par, cross);
  rect = {saturate_int32(par->ScreenPos.x + pos[kX]), saturate_int32(par->ScreenPos.y + pos[kY]),
          saturate_int32(size[kX]), saturate_int32(size[kY])};
}

void NullChildRefresh(Slice*, Slice*, std::int32_t, bool) {}

// Fills offsets with one entry per child of the row, measured from the layout's own edge with its
// padding included, and breadth with the largest cross size, at least min_breadth.
void SpaceRow(LayoutSliceData& dat, Slice* layout, Slice* first, std::int32_t axis, std::int32_t sign,
              std::vector<std::int32_t>& offsets, std::int32_t& breadth) {
  offsets.clear();
  const std::int32_t avail = inner(layout, axis);
  const std::int32_t cross = axis == kX ? kY : kX;
  breadth = dat.min_breadth;
  Slice* sl = first_in_row(first, dat.skip_hidden);
  if (!sl) return report_engine_bug("SpaceRow: no children");
  // Sizes and paddings come from documents: the row is summed wide.
  std::vector<std::int64_t> wide;
  std::int64_t pos = 0;
  // The first child is taken before the fit is tested, so one too long for the row still gets a
  // row to itself and the caller always moves on.
  while (true) {
    const std::int64_t size = along(sl->Size, axis);
    // With a negative sign the row is built from the far end: the first child ends at avail and
    // later ones lie before it.
    wide.push_back(sign == -1 ? -pos + avail - size : pos);
    pos += size + dat.padding0;
    breadth = std::max(breadth, along(sl->Size, cross));
    sl = next_in_row(sl, dat.skip_hidden);
    if (!sl || pos + along(sl->Size, axis) > avail) break;
  }
  // pos includes a padding after the last child, which is taken back out here.
  const std::int64_t leftover = avail - (pos - dat.padding0);
  const auto count = std::int32_t(wide.size());
  std::int64_t shift = 0;
  if (dat.justified && count > 1) {
    double spacing = double(leftover) / (count - 1);
    // A null sl means the children have run out, so this is the last row. Unless it is to be
    // justified as well, its gaps grow no more than those of the row before; a sole row is not
    // spread, as last_row_spacing starts at 0.
    if (!sl && !dat.last_row_justified) spacing = std::min(spacing, dat.last_row_spacing);
    dat.last_row_spacing = spacing;
    // Multiplying before flooring spreads the rounding: 10 spare pixels over 5 children give a
    // spacing of 2.5 and shifts of 2, 5, 7 and 10.
    for (std::int32_t i = 1; i < count; ++i) wide[std::size_t(i)] += sign * std::int64_t{floor_to_int32(i * spacing)};
  } else {
    // Moves a reversed row to the near edge first, so that row_align means the same for both
    // signs. One child of 30 in 100 starts at 70, goes to 0, and returns to 70 with row_align 2.
    if (sign == -1) shift = -leftover;
    if (dat.row_align == 1) shift += leftover / 2;
    if (dat.row_align == 2) shift += leftover;
  }
  shift += dir_axis(dat.dir0) == kY ? layout->PaddingTop : layout->PaddingLeft;
  for (std::int64_t off : wide) offsets.push_back(saturate_int32(off + shift));
}

void LayoutChildrenRefresh(Slice* par) {
  if (!par) return debug("LayoutChildrenRefresh null ptr");
  auto* dat = static_cast<LayoutSliceData*>(par->SliceData);
  if (!dat) return;
  // Rows cannot stack along their own axis, so a clashing dir1 is overwritten in the slice data:
  // up for horizontal rows, right for vertical ones.
  if (dir_axis(dat->dir0) == dir_axis(dat->dir1)) dat->dir1 = dir_axis(dat->dir0) == kX ? 0 : 1;
  const std::int32_t rowaxis = dir_axis(dat->dir0);
  const std::int32_t rowsign = dir_sign(dat->dir0);
  const std::int32_t stackaxis = dir_axis(dat->dir1);
  const std::int32_t stacksign = dir_sign(dat->dir1);
  // Summed wide: rows of document-given breadths may stack past the range.
  std::int64_t cursor[2] = {0, 0};
  if (stackaxis == kY) {
    cursor[kY] = stacksign == 1 ? std::int64_t{par->PaddingTop} : std::int64_t{par->Size.y} - par->PaddingBottom;
  } else {
    cursor[kX] = stacksign == 1 ? std::int64_t{par->PaddingLeft} : std::int64_t{par->Size.x} - par->PaddingRight;
  }
  dat->last_row_spacing = 0.0;

  // Filling children get their size before the rows are formed, because SpaceRow reads Size to
  // decide where a row breaks.
  for (Slice* ch = par->FirstChild; ch; ch = ch->NextSibling) {
    if (!ch->Visible || !ch->Fill) continue;
    if (ch->FillMode == 0 || ch->FillMode == 1) ch->Size.x = inner(par, kX);
    if (ch->FillMode == 0 || ch->FillMode == 2) ch->Size.y = inner(par, kY);
  }

  std::vector<std::int32_t> offsets;
  for (Slice* ch = first_in_row(par->FirstChild, dat->skip_hidden); ch;) {
    std::int32_t breadth = 0;
    SpaceRow(*dat, par, ch, rowaxis, rowsign, offsets, breadth);
    // Without an offset ch would not advance and the loop would never end.
    if (offsets.empty()) break;
    // Steps through the children with the same skip rule as SpaceRow, which keeps offsets and
    // children paired.
    for (std::int32_t off : offsets) {
      cursor[rowaxis] = off;
      std::int64_t screen[2] = {std::int64_t{par->ScreenPos.x} + cursor[kX] + ch->Pos.x,
                                std::int64_t{par->ScreenPos.y} + cursor[kY] + ch->Pos.y};
      // When stacking backwards the cursor marks the row's far edge, so the breadth is taken off
      // to reach the near one. From a cursor of 90, a breadth of 20 puts the row at 70; with
      // padding1 of 5 the next cursor is 65.
      if (stacksign == -1) screen[stackaxis] -= breadth;
      const std::int64_t gap = std::int64_t{breadth} - along(ch->Size, stackaxis);
      if (dat->cell_align == 1) screen[stackaxis] += gap / 2;
      if (dat->cell_align == 2) screen[stackaxis] += gap;
      ch->ScreenPos = {saturate_int32(screen[kX]), saturate_int32(screen[kY])};
      ch = next_in_row(ch, dat->skip_hidden);
    }
    cursor[stackaxis] += stacksign * (std::int64_t{breadth} + dat->padding1);
  }
}
