// Placeholders until the drawing module defines these: slices of every type
// can be made, refreshed and saved before anything can draw them.
#include "slices/slice_types.h"

void DefaultChildDraw(Slice*, std::int32_t) {}
void GridChildDraw(Slice*, std::int32_t) {}
void PanelChildDraw(Slice*, std::int32_t) {}
void ScrollChildDraw(Slice*, std::int32_t) {}
void DrawRectangleSlice(Slice*, std::int32_t) {}
void DrawLineSlice(Slice*, std::int32_t) {}
void DrawEllipseSlice(Slice*, std::int32_t) {}
void DrawGridSlice(Slice*, std::int32_t) {}
void DrawMapSlice(Slice*, std::int32_t) {}
void DrawTextSlice(Slice*, std::int32_t) {}
