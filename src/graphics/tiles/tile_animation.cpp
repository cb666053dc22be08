// Tile animation stepping: the two patterns of a tileset, run as small
// programs of nine ops over the pattern's offset, step and wait.
#include "graphics/tiles/tile_animation.h"

#include <algorithm>

#include "core/array.h"
#include "core/hook_tables.h"
#include "core/numeric.h"

namespace {

bool all_tags_off(std::int32_t tag, bool answer_for_zero) { return tag == 0 ? answer_for_zero : tag < 0; }

constexpr TileAnimationHooks kDefaultHooks{
    .check_tag_or_onetime = all_tags_off,
};
constinit TileAnimationHooks g_hooks = kDefaultHooks;

constexpr std::int32_t kPatternWords = 20;
constexpr std::int32_t kLastStep = 8;
// Ops run in one tick at most, so that a pattern without a wait ends.
constexpr std::int32_t kOpBudget = 10;

// The offset is a signed 32-bit field that a pattern without an end op keeps
// moving: it wraps instead of overflowing.
std::int32_t wrapping_add(std::int32_t a, std::int64_t b) {
  return std::int32_t(std::uint32_t(std::int64_t(a) + b));
}

bool tag_holds(std::int32_t tag) { return g_hooks.check_tag_or_onetime(tag, false); }

void run_op(TileAnimState& st, std::int32_t op, std::int32_t arg) {
  bool advance = true;
  switch (op) {
    case 0:
      if (st.step != 0) st.offset = 0;
      st.step = 0;
      advance = false;
      break;
    case 1: st.offset = wrapping_add(st.offset, -16 * std::int64_t(arg)); break;
    case 2: st.offset = wrapping_add(st.offset, 16 * std::int64_t(arg)); break;
    case 3: st.offset = wrapping_add(st.offset, arg); break;
    case 4: st.offset = wrapping_add(st.offset, -std::int64_t(arg)); break;
    case 5: st.wait = arg; break;
    case 6:
      if (!tag_holds(arg)) {
        st.step = 0;
        st.offset = 0;
        advance = false;
      }
      break;
    default: break;
  }
  if (advance) wrap_step(st.step, 0, kLastStep, 1);
}

void advance_pattern(TileAnimState& st, const std::int32_t* words) {
  if (tag_holds(words[1])) return;
  st.wait = std::max(st.wait - 1, 0);
  if (st.wait > 0) return;
  std::int32_t budget = kOpBudget;
  do {
    // A step left outside 0 to 8 by whoever filled the state is wrapped
    // like an advance would, never used as an index.
    wrap_step(st.step, 0, kLastStep, 0);
    run_op(st, words[2 + st.step], words[11 + st.step]);
    budget = std::max(budget - 1, 0);
  } while (st.wait == 0 && budget > 0);
}

}  // namespace

void advance_tileset_animations(std::array<TileAnimState, 2>& anim_state,
                                const std::array<std::int32_t, kAnimPatternWords>& anim_patterns) {
  for (std::int32_t p = 0; p < 2; p++) advance_pattern(anim_state[p], anim_patterns.data() + kPatternWords * p);
}

void advance_tile_animations(TilesetData* const* tilesets) {
  const std::int32_t n = array_length(tilesets);
  for (std::int32_t i = 0; i < n; i++) {
    TilesetData* t = tilesets[i];
    if (!t || std::find(tilesets, tilesets + i, t) != tilesets + i) continue;
    advance_tileset_animations(t->anim_state, t->anim_patterns);
  }
}

std::int32_t tile_anim_offset(const TilesetData* tileset, std::int32_t pattern) {
  if (!tileset || pattern < 0 || pattern > 1) return 0;
  return wrapping_add(tileset->anim_patterns[kPatternWords * pattern], tileset->anim_state[pattern].offset);
}

void set_tile_animation_hooks(const TileAnimationHooks& hooks) {
  TileAnimationHooks h = hooks;
  hooks::fill_defaults(h, kDefaultHooks, &TileAnimationHooks::check_tag_or_onetime);
  g_hooks = h;
}
const TileAnimationHooks& tile_animation_hooks() { return g_hooks; }
void reset_tile_animation_hooks() { g_hooks = kDefaultHooks; }
