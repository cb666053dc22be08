/*
 * Moves slices each tick, keeps children in order, finds slices by point or overlap, and scrolls
 * children. Motion and scrolling change Pos, while hit tests compare ScreenPos, so a moved slice
 * must have its screen position refreshed before it is tested. AdvanceSlice walks a tree, applying
 * the timed target and then the velocity to each slice. The sorts share one stable routine and
 * differ only in their key, and both searches share one recursive walk that differs only in its
 * hit test.
 */
#include "slices/slice_motion.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/debuglog.h"
#include "core/messages.h"
#include "slices/slice_geometry.h"

namespace {

// Zero ticks means no movement, whatever the velocity. A negative count never runs down, so the
// velocity keeps acting. A positive count clears the velocity with its last step: pos 0, vel 3,
// ticks 2 ends at 6 with vel 0.
void velocity_axis(std::int32_t& pos, std::int32_t& vel, std::int32_t& ticks) {
  // Script-set velocities may be anything; positions wrap like every other
  // 32-bit coordinate sum.
  if (ticks != 0) pos = xypair_detail::add(pos, vel);
  if (ticks > 0 && --ticks == 0) vel = 0;
}

// Divides the remaining distance by the remaining ticks and carries the rounding error into the
// next step. From 0 to 10 in 4 ticks, the moves are 2, 3, 3 and 2. The caller must pass ticks
// above zero, since it is the divisor.
void target_axis(std::int32_t& pos, std::int32_t targ, double& residue, std::int32_t ticks) {
  const double step = (static_cast<double>(targ) - pos) / ticks + residue;
  // The default rounding mode rounds ties to even. A move across the whole
  // range has no 32-bit size of its own.
  const double move = std::nearbyint(step);
  pos = saturate_int32(pos + static_cast<std::int64_t>(move));
  residue = step - move;
}

// Insertion sort that passes an element back only over strictly larger
// keys, so equal keys keep their order.
template <class Key>
void sort_children(Slice* sl, Key key) {
  if (!sl->FirstChild) return;
  std::vector<Slice*> kids(static_cast<std::size_t>(sl->NumChildren));
  UnlinkChildren(sl, kids);
  for (std::size_t i = 1; i < kids.size(); ++i) {
    Slice* moving = kids[i];
    const auto k = key(moving);
    std::size_t j = i;
    for (; j > 0 && k < key(kids[j - 1]); --j) kids[j] = kids[j - 1];
    kids[j] = moving;
  }
  RELINKCHILDREN(sl, kids);
}

// Walks in pre-order, with n shared by reference through the recursion so that hits in one branch
// count for the next. The skipped slice and, when visibleonly is set, invisible ones drop out with
// their whole subtrees. Special slices are never returned or counted, but their children are still
// searched.
template <class Hit>
Slice* find_hit(Slice* parent, std::int32_t& n, bool descend, bool visibleonly, Slice* skip, Hit hit) {
  std::int32_t index = 0;
  for (Slice* ch = parent->FirstChild; ch; ch = ch->NextSibling, ++index) {
    if (ch == skip) continue;
    // The hit test reads ScreenPos, so the child is refreshed first. The index counts skipped
    // siblings too, so it remains the child's true place.
    if (parent->ChildRefresh) parent->ChildRefresh(parent, ch, index, false);
    if (visibleonly && !ch->Visible) continue;
    const bool inside = hit(ch);
    if (inside && ch->SliceType != slSpecial) {
      if (n == 0) return ch;
      --n;
    }
    // Children of a clipping slice can't be hit outside it, while those of a non-clipping slice
    // may stick out and are still searched.
    if (!inside && ch->Clip) continue;
    if (descend) {
      if (Slice* found = find_hit(ch, n, descend, visibleonly, skip, hit)) return found;
    }
  }
  return nullptr;
}

bool overlap_axis(std::int32_t a, std::int32_t asize, std::int32_t b, std::int32_t bsize) {
  // Compares doubled centres, which avoids halving odd sizes. Two slices of size 10 at 0 and 9
  // give 18 < 20 and overlap; at 0 and 10 they give 20 < 20 and merely touch.
  const std::int64_t d = (2 * std::int64_t{a} + asize) - (2 * std::int64_t{b} + bsize);
  return std::llabs(d) < std::int64_t{asize} + bsize;
}

}  // namespace

void AdvanceSlice(Slice* sl) {
  if (!sl) return debug("AdvanceSlice null ptr");
  // A paused slice holds back its whole subtree, not just itself.
  if (sl->Paused) return;
  ApplySliceTarget(sl);
  ApplySliceVelocity(sl);
  for (Slice* ch = sl->FirstChild; ch; ch = ch->NextSibling) AdvanceSlice(ch);
}

void ApplySliceVelocity(Slice* sl) {
  if (!sl) return;
  velocity_axis(sl->Pos.x, sl->VelX, sl->VelTicksX);
  velocity_axis(sl->Pos.y, sl->VelY, sl->VelTicksY);
}

void ApplySliceTarget(Slice* sl) {
  if (!sl || sl->TargTicks <= 0) return;
  target_axis(sl->Pos.x, sl->TargX, sl->TargResidueX, sl->TargTicks);
  target_axis(sl->Pos.y, sl->TargY, sl->TargResidueY, sl->TargTicks);
  // The last tick lands exactly on the target, whatever rounding or other changes to Pos came
  // before.
  if (--sl->TargTicks == 0) sl->Pos = {sl->TargX, sl->TargY};
}

void SetSliceTarg(Slice* sl, std::int32_t x, std::int32_t y, std::int32_t ticks) {
  if (!sl) return debug("SetSliceTarg null ptr");
  sl->TargX = x;
  sl->TargY = y;
  sl->TargTicks = ticks;
  sl->TargResidueX = sl->TargResidueY = 0.0;
  // Clears any running velocity, which would otherwise be added on top of the timed move.
  sl->VelX = sl->VelY = sl->VelTicksX = sl->VelTicksY = 0;
}

void AutoSortChildren(Slice* sl) {
  if (!sl) return debug("AutoSortChildren: null ptr");
  switch (sl->AutoSort) {
    case 1: return SortChildSlicesByKey(sl, false);
    case 2: return YSortChildSlices(sl);
    case 3: return EdgeYSortChildSlices(sl, 0);
    case 4: return EdgeYSortChildSlices(sl, 1);
    case 5: return EdgeYSortChildSlices(sl, 2);
    default: return;
  }
}

void SortChildSlicesByKey(Slice* sl, bool resetkeys) {
  if (!sl) return debug("SortChildSlicesByKey: null ptr");
  sort_children(sl, [](Slice* ch) { return ch->Sort; });
  // Keys are cleared only after sorting. As equal keys keep their order, a later sort by key
  // leaves this order alone until new keys are set.
  if (resetkeys) {
    for (Slice* ch = sl->FirstChild; ch; ch = ch->NextSibling) ch->Sort = 0;
  }
}

void YSortChildSlices(Slice* sl) {
  if (!sl) return debug("YSortChildSlices: null ptr");
  sort_children(sl, [](Slice* ch) { return ch->Pos.y; });
}

void EdgeYSortChildSlices(Slice* sl, std::int32_t edge) {
  if (!sl) return debug("EdgeYSortChildSlices: null ptr");
  // Keyed wide: the edge of a slice placed near the end of the range lies
  // past it.
  sort_children(sl, [edge](Slice* ch) {
    return std::int64_t{ch->Pos.y} - SliceYAnchor(ch) + SliceEdgeY(ch, edge);
  });
}

bool SliceCollide(Slice* a, Slice* b) {
  if (!a || !b) return false;
  return overlap_axis(a->ScreenPos.x, a->Size.x, b->ScreenPos.x, b->Size.x) &&
         overlap_axis(a->ScreenPos.y, a->Size.y, b->ScreenPos.y, b->Size.y);
}

bool SliceContainsPoint(Slice* sl, std::int32_t x, std::int32_t y) {
  if (!sl) return false;
  const std::int64_t right = std::int64_t{sl->ScreenPos.x} + sl->Size.x;
  const std::int64_t bottom = std::int64_t{sl->ScreenPos.y} + sl->Size.y;
  // The right and bottom edges are outside: at x 10 with width 5, points 10 to 14 are inside and
  // 15 is not. A slice of zero size contains no point.
  return sl->ScreenPos.x <= x && x < right && sl->ScreenPos.y <= y && y < bottom;
}

Slice* FindSliceAtPoint(Slice* parent, XYPair point, std::int32_t& n, bool descend, bool visibleonly) {
  if (!parent) {
    debug("FindSliceAtPoint null ptr");
    return nullptr;
  }
  return find_hit(parent, n, descend, visibleonly, nullptr,
                  [point](Slice* ch) { return SliceContainsPoint(ch, point.x, point.y); });
}

Slice* FindSliceCollision(Slice* parent, Slice* sl, std::int32_t& n, bool descend, bool visibleonly) {
  if (!parent || !sl) {
    debug("FindSliceCollision null ptr");
    return nullptr;
  }
  // Passing sl as the slice to skip keeps it and its descendants from being reported as hits. The
  // walk doesn't refresh sl, so its ScreenPos must be current beforehand.
  return find_hit(parent, n, descend, visibleonly, sl, [sl](Slice* ch) { return SliceCollide(ch, sl); });
}

void ScrollAllChildren(Slice* sl, std::int32_t dx, std::int32_t dy) {
  if (!sl) return debug("ScrollAllChildren: null scroll slice ptr");
  if (sl->SliceType == slGrid)
    return debug_at_errlvl(ErrorLevel::ErrorLine, "ScrollAllChildren: can't scroll a Grid slice");
  for (Slice* ch = sl->FirstChild; ch; ch = ch->NextSibling) {
    // A filling child moves only along the axis its FillMode leaves free: x for mode 2, y for mode
    // 1, neither for other modes.
    if (!ch->Fill || ch->FillMode == 2) ch->Pos.x = saturate_int32(std::int64_t{ch->Pos.x} + dx);
    if (!ch->Fill || ch->FillMode == 1) ch->Pos.y = saturate_int32(std::int64_t{ch->Pos.y} + dy);
  }
}

void ScrollToChild(Slice* scroll, Slice* descendant, bool insidepadding) {
  if (!scroll) return debug("ScrollToChild: null scroll slice ptr");
  if (!descendant) return debug("ScrollToChild: null descendent slice ptr");
  if (!IsAncestor(descendant, scroll))
    return debug_at_errlvl(ErrorLevel::ErrorLine, "ScrollToChild: can't scroll to a slice that's not a descendant");
  RefreshSliceScreenPos(descendant);
  XYWHRect view{scroll->ScreenPos.x, scroll->ScreenPos.y, scroll->Size.x, scroll->Size.y};
  if (insidepadding) view = SliceContentBox(scroll);
  // Edges taken wide: either slice may reach past the end of the range.
  const auto need = [](std::int64_t start, std::int64_t len, std::int64_t dstart, std::int64_t dlen) {
    // A descendant starting before the view is moved forward to the view's start; otherwise one
    // ending past it is moved back. With a view of 0 to 100, a slice at -15 needs 15, and one
    // spanning 120 to 140 needs -40.
    const std::int64_t d = start - dstart;
    if (d >= 1) return saturate_int32(d);
    const std::int64_t e = (start + len) - (dstart + dlen);
    return e < 1 ? saturate_int32(e) : 0;
  };
  const std::int32_t dx = need(view.x, view.wide, descendant->ScreenPos.x, descendant->Size.x);
  const std::int32_t dy = need(view.y, view.high, descendant->ScreenPos.y, descendant->Size.y);
  if (dx != 0 || dy != 0) ScrollAllChildren(scroll, dx, dy);
}
