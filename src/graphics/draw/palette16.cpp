/*
 * Creates, copies, releases, describes and recolours reference-counted sprite palettes. A new
 * record has one reference and palnum -1, which marks it as uncached: its last unload frees it,
 * while a numbered palette is left to the cache. Entries are master-palette indices, so
 * recolouring looks up the real colours and matches the results back to indices.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/messages.h"
#include "graphics/draw/colormatch.h"
#include "graphics/draw/gfxmath.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/palette_private.h"

Palette16* palette16_new(std::int32_t numcolors) {
  auto* pal = static_cast<Palette16*>(std::calloc(1, sizeof(Palette16)));
  if (!pal) {
    debug_at_errlvl(ErrorLevel::ErrorScreen, "palette16_new: out of memory");
    return nullptr;
  }
  pal->numcolors = numcolors;
  pal->refcount = 1;
  pal->palnum = -1;
  return pal;
}

void palette16_free(Palette16* pal) {
  // Marks the record so that a later unload of a dangling pointer is told
  // apart from a live palette.
  pal->refcount = PALETTE16_FREED;
  std::free(pal);
}

Palette16* PALETTE16_NEW_FROM_INDICES(const std::vector<std::int32_t>& indices) {
  if (indices.size() > 256) {
    debug_at_errlvl(ErrorLevel::BugScreen, "PALETTE16_NEW_FROM_INDICES: Palette indices pal() too long!");
    return nullptr;
  }
  Palette16* pal = palette16_new(std::int32_t(indices.size()));
  if (!pal) return nullptr;
  // Keeps the low byte only: 256 becomes 0 and -1 becomes 255.
  for (std::size_t i = 0; i < indices.size(); i++) pal->col[i] = std::uint8_t(indices[i]);
  return pal;
}

Palette16* palette16_duplicate(const Palette16* pal) {
  if (!pal) {
    debug_at_errlvl(ErrorLevel::DebugLine, "palette16_duplicate null ptr");
    return nullptr;
  }
  Palette16* copy = palette16_new(pal->numcolors);
  if (!copy) return nullptr;
  // The number is not copied, so a copy of a cached palette counts as uncached and its last unload
  // frees it.
  std::memcpy(copy->col, pal->col, sizeof copy->col);
  return copy;
}

void palette16_unload(Palette16** var) {
  if (!var || !*var) return;
  Palette16* pal = *var;
  *var = nullptr;
  bool was_negative = pal->refcount < 0;
  // A count of 2 drops to 1 and returns; 1 drops to 0 and goes on to the release below.
  if (pal->refcount > 0) {
    pal->refcount--;
    if (pal->refcount > 0) return;
  }
  // The cache holds a reference of its own, so a numbered palette that gets down to here was
  // unloaded once too often: it is reported and kept.
  bool cached = pal->palnum != -1;
  if (cached || was_negative) report_engine_bug("Too many frees of " + palette16_describe(pal));
  // A record bearing the freed marker was already given back: freeing it
  // again would corrupt the heap.
  if (!cached && !(was_negative && pal->refcount == PALETTE16_FREED)) palette16_free(pal);
}

std::string palette16_describe(const Palette16* pal) {
  if (!pal) return "'(null)'";
  std::string s = "<Palette16 num=" + std::to_string(pal->palnum) + " numcolors=" + std::to_string(pal->numcolors) +
                  " refc=" + std::to_string(pal->refcount) + " ";
  int n = pal->numcolors < 256 ? pal->numcolors : 256;
  for (int i = 0; i < n; i++) {
    if (i) s += ",";
    s += std::to_string(pal->col[i]);
  }
  return s + ">";
}

void palette16_transform(Palette16* pal, std::uint32_t rgb, double amount, std::int32_t mode, double brightness) {
  if (!pal) return;
  const double target[3] = {double((rgb >> 16) & 0xFF), double((rgb >> 8) & 0xFF), double(rgb & 0xFF)};
  int n = pal->numcolors < 256 ? pal->numcolors : 256;
  for (int i = 0; i < n; i++) {
    RGBcolor m = library_master_palette()[pal->col[i]];
    const double master[3] = {double(m.r), double(m.g), double(m.b)};
    int value[3];
    for (int ch = 0; ch < 3; ch++) {
      double v = 0;
      if (mode == 0)
        v = (1 - amount) * (brightness * master[ch]) + amount * target[ch];
      else if (mode == 1)
        v = brightness * master[ch] * (amount * target[ch] + 255 * (1 - amount)) / 255;
      // Brightness above 1 can overshoot, so 200 at brightness 2 and amount 0 gives 400, held at
      // 255.
      value[ch] = rounded_channel(v);
    }
    // Only the matched index is kept, so a second transform starts from the matched master colour,
    // not from the exact result.
    pal->col[i] = std::uint8_t(rgb_to_master_index(value[0], value[1], value[2]));
  }
}
