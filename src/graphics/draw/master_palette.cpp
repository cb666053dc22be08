/*
 * Keeps the palette state shared by drawing and presentation: the screen palette with its changed
 * flag, the flat-colour state, a fallback game master array and the hooks. A new master palette
 * goes to the library through a hook first and is then copied to the screen palette, which is
 * flagged as changed.
 */
#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/hook_tables.h"
#include "core/messages.h"
#include "graphics/draw/colormatch.h"
#include "graphics/draw/palette.h"

namespace {

RGBcolor g_screen[256];
bool g_screen_changed = false;
FlatColourState g_flat;
RGBcolor g_game_master[256];

std::int32_t no_default_pal(std::int32_t, std::int32_t) { return -1; }

void library_set_screen_palette(const RGBcolor* palette) {
  // The lookup is derived from these colours, so it is rebuilt after the copy. memcpy needs
  // separate arrays: palette must not be the library's own.
  std::memcpy(library_master_palette(), palette, 256 * sizeof(RGBcolor));
  rebuild_palette_lookup();
}

RGBcolor* own_game_master() { return g_game_master; }

constexpr PaletteHooks kDefaultHooks{
    .getdefaultpal = no_default_pal,
    .set_screen_palette = library_set_screen_palette,
    .game_master_palette = own_game_master,
};

constinit PaletteHooks g_hooks = kDefaultHooks;

}  // namespace

void set_palette_hooks(const PaletteHooks& hooks) {
  PaletteHooks h = hooks;
  hooks::fill_defaults(h, kDefaultHooks, &PaletteHooks::getdefaultpal, &PaletteHooks::set_screen_palette,
                       &PaletteHooks::game_master_palette);
  g_hooks = h;
}
const PaletteHooks& palette_hooks() { return g_hooks; }
void reset_palette_hooks() { g_hooks = kDefaultHooks; }

// Does not touch the library's master palette or its lookup.
void reset_master_palette() {
  g_hooks = kDefaultHooks;
  std::fill(std::begin(g_screen), std::end(g_screen), RGBcolor{});
  g_screen_changed = false;
  g_flat = FlatColourState{};
  std::fill(std::begin(g_game_master), std::end(g_game_master), RGBcolor{});
}

RGBcolor* screen_palette() { return g_screen; }
bool screen_palette_changed() { return g_screen_changed; }
void set_screen_palette_changed(bool changed) { g_screen_changed = changed; }
FlatColourState& flat_colour_state() { return g_flat; }

void set_master_palette(const RGBcolor* palette) {
  if (!palette) {
    debug_at_errlvl(ErrorLevel::DebugLine, "set_master_palette null ptr");
    return;
  }
  // The caller may hand in the screen palette itself: copy it first.
  RGBcolor colours[256];
  std::memcpy(colours, palette, sizeof colours);
  // A replacement hook must itself update the library's colours and lookup; nothing after this
  // call does.
  g_hooks.set_screen_palette(colours);
  std::memcpy(g_screen, colours, sizeof colours);
  // Raised even when the new colours equal the old ones.
  g_screen_changed = true;
  g_flat.shows_palette = true;
}
