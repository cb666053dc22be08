// Where slices land on the page: screen positions are derived from X, Y,
// alignment, anchoring, clamping and filling against the attach parent's
// padded content box, and go stale as soon as any of those changes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/numeric.h"
#include "core/xypair.h"
#include "slices/slice.h"

// Positions, sizes and paddings read from a document may each be anything,
// so sums of them are taken in 64 bits and capped to the 32-bit range
// (saturate_int32, core/numeric.h).

std::int32_t SliceXAlign(Slice* sl, std::int32_t wide);
std::int32_t SliceYAlign(Slice* sl, std::int32_t high);
std::int32_t SliceXAnchor(Slice* sl);
std::int32_t SliceYAnchor(Slice* sl);
std::int32_t SliceEdgeX(Slice* sl, std::int32_t edge);
std::int32_t SliceEdgeY(Slice* sl, std::int32_t edge);

XYWHRect SliceContentBox(Slice* sl);
void PlaceSliceInRect(Slice* sl, const XYWHRect& rect);
void DefaultChildRefresh(Slice* par, Slice* ch, std::int32_t childindex, bool visibleonly);
Slice* GetSliceRefreshAttachParent(Slice* sl);
void RefreshSliceScreenPos(Slice* sl);
void RefreshSliceTree(Slice* sl);
void UpdateCoverSize(Slice* sl);
void SliceClamp(Slice* outer, Slice* sl);
// maxdepth 0: no limit. Callers pass depth 0 and refresh first.
void SliceContentsBounds(Slice* sl, XYPair& topleft, XYPair& bottomright, std::int32_t maxdepth = 0,
                         std::int32_t depth = 0);
void SliceRealign(Slice* sl);
