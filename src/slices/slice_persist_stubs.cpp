// Placeholders until the persistence module defines these: a slice of any
// type saves and loads nothing of its type data.
#include "slices/slice_types.h"

void SaveRectangleSlice(Slice*, ReloadNode*) {}
void LoadRectangleSlice(Slice*, ReloadNode*) {}
void SaveLineSlice(Slice*, ReloadNode*) {}
void LoadLineSlice(Slice*, ReloadNode*) {}
void SaveEllipseSlice(Slice*, ReloadNode*) {}
void LoadEllipseSlice(Slice*, ReloadNode*) {}
void SaveGridSlice(Slice*, ReloadNode*) {}
void LoadGridSlice(Slice*, ReloadNode*) {}
void SaveScrollSlice(Slice*, ReloadNode*) {}
void LoadScrollSlice(Slice*, ReloadNode*) {}
void SaveSelectSlice(Slice*, ReloadNode*) {}
void LoadSelectSlice(Slice*, ReloadNode*) {}
void SavePanelSlice(Slice*, ReloadNode*) {}
void LoadPanelSlice(Slice*, ReloadNode*) {}
void SaveLayoutSlice(Slice*, ReloadNode*) {}
void LoadLayoutSlice(Slice*, ReloadNode*) {}
void SaveMapSlice(Slice*, ReloadNode*) {}
void LoadMapSlice(Slice*, ReloadNode*) {}
void SaveSpriteSlice(Slice*, ReloadNode*) {}
void LoadSpriteSlice(Slice*, ReloadNode*) {}
void SaveTextSlice(Slice*, ReloadNode*) {}
void LoadTextSlice(Slice*, ReloadNode*) {}
