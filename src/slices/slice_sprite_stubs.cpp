// Placeholders until the sprite module defines these: a sprite slice holds
// no image of its own yet, but one handed to it is released.
#include "graphics/frame.h"
#include "graphics/palette.h"
#include "slices/slice_types.h"

void unload_sprite_and_palette(SpritePalettePair& img) {
  frame_unload(&img.sprite);
  palette16_unload(&img.pal);
}

void LoadSpriteSliceImage(Slice*, bool) {}
void SpriteSliceUpdate(Slice*) {}
