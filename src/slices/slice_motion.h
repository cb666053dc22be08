// Slices that move by themselves each tick, containers that keep their
// children ordered, and the searches for slices under a point or over
// another slice.
#pragma once

#include <cstdint>

#include "core/xypair.h"
#include "slices/slice.h"

void AdvanceSlice(Slice* sl);
void ApplySliceVelocity(Slice* sl);
void ApplySliceTarget(Slice* sl);
void SetSliceTarg(Slice* sl, std::int32_t x, std::int32_t y, std::int32_t ticks);

void AutoSortChildren(Slice* sl);
void SortChildSlicesByKey(Slice* sl, bool resetkeys = false);
// The name the script commands use for the same sort.
inline void CustomSortChildSlices(Slice* sl, bool wipe) { SortChildSlicesByKey(sl, wipe); }
void YSortChildSlices(Slice* sl);
void EdgeYSortChildSlices(Slice* sl, std::int32_t edge);

bool SliceCollide(Slice* a, Slice* b);
bool SliceContainsPoint(Slice* sl, std::int32_t x, std::int32_t y);
// n selects the n-th hit, counted from 0 in pre-order; it is used up as
// hits are passed.
Slice* FindSliceAtPoint(Slice* parent, XYPair point, std::int32_t& n, bool descend = true, bool visibleonly = false);
Slice* FindSliceCollision(Slice* parent, Slice* sl, std::int32_t& n, bool descend = true, bool visibleonly = false);

void ScrollAllChildren(Slice* sl, std::int32_t dx, std::int32_t dy);
void ScrollToChild(Slice* scroll, Slice* descendant, bool insidepadding);
