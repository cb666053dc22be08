// Set-ups shared by the slice drawing tests (header only: every test file
// is its own program).
#pragma once

#include <vector>

#include "graphics/draw/frame.h"
#include "graphics/text/default_font.h"
#include "graphics/text/fonts.h"
#include "slices/slice_types.h"

namespace drawtest {

// The built-in 8 by 8 font in every plain slot.
inline void use_default_font() {
  std::vector<std::int32_t> font(FONT_BITMAP_WORDS);
  get_default_font(font.data());
  rebuild_fonts(font.data());
}

// A sprite slice showing frames (the slice takes the reference over) with
// no 16-colour palette, as loading leaves it: sized from the picture, loaded.
inline Slice* sprite_showing(Slice* parent, Frame* frames) {
  Slice* sl = NewSliceByType(slSprite, parent, 0);
  SpriteSliceData* dat = GetSpriteSliceData(sl);
  dat->spritetype = -1;
  dat->img.sprite = frames;
  dat->paletted = 0;
  dat->loaded = -1;
  sl->Size = {frames->w, frames->h};
  return sl;
}

}  // namespace drawtest
