// Shared by the palette module's own files only.
#pragma once

#include "graphics/draw/palette.h"

// Writes the freed marker into the record, then frees it.
void palette16_free(Palette16* pal);
