#include "game/state/backdrop.h"

#include <cstdint>

#include "game/game_screen.h"
#include "game/world_seams.h"
#include "gamedata/session.h"
#include "slices/slice.h"
#include "slices/slice_types.h"

namespace {
constexpr std::int32_t kBackdropSpriteType = 9;
}  // namespace

void update_backdrop_slice() {
  Slice* sl = game_slices().Backdrop;
  if (!sl) return;
  std::int32_t shown = 0;
  bool transparent = false;
  if (gen()[58] > 0) {
    shown = gen()[58];
    transparent = world_seams().textbox_backdrop_trans();
  } else if (gen()[50] > 0) {
    shown = gen()[50];
  } else {
    sl->Visible = 0;
    return;
  }
  // Backdrops are full-colour pictures: their "default palette" is the
  // slice's own -1, never changed, and a palette given to one would be
  // refused as a palette on an unpaletted sprite.
  ChangeSpriteSlice(sl, kBackdropSpriteType, shown - 1, -2, -1, -2, -2, transparent ? -1 : 0);
  sl->Visible = -1;
}
