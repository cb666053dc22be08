/*
 * Keeps the party's walking order as a list of past positions, in which each rank reads the entry
 * at trail_gap() x rank. The gap comes from the leader's speed, so set_hero_speed calls
 * interpolatecat to move the ranks' entries to their new indexes and refill those between. The
 * accessors return references into cats(): a write through them changes the trail itself, and a
 * reference taken before a speed change may afterwards belong to another rank or to none.
 */
#include "game/party/trail.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "core/messages.h"
#include "gamedata/general.h"
#include "graphics/tiles/tilemap.h"

namespace {

constexpr std::int32_t kKeepLengthBitset = 41;

std::array<std::int32_t, kActivePartySlots> g_still_ticks{};

std::int32_t ceil_gap(std::int32_t speed) { return (kTileSize + speed - 1) / speed; }

// The speed the trail is spaced for: the leader's with bitset 41, else 4.
std::int32_t spacing_speed() {
  if (!read_general_bitset(kKeepLengthBitset)) return 4;
  return std::clamp(hero_motion()[0].speed, 1, kTileSize);
}

// The gap an old speed spaced the trail with: ceil(20 / old), which a
// negative speed makes negative (its entries are then refused). A speed of
// 0 cannot divide; the trail then stood at speed 1's gap, as trail_gap had
// it.
std::int32_t old_gap(std::int32_t old_speed) {
  if (old_speed == 0) return ceil_gap(1);
  return std::int32_t(std::ceil(double(kTileSize) / double(old_speed)));
}

// Subtracts in 64 bits and divides as a double. In the default rounding mode nearbyint takes
// halves to even, so 5 pixels over a gap of 2 give a step of 2, not 3.
std::int64_t rounded_step(std::int32_t from, std::int32_t to, std::int32_t gap) {
  return std::int64_t(std::nearbyint(double(std::int64_t(to) - from) / gap));
}

std::int32_t plus_step(std::int32_t v, std::int64_t step) {
  return std::int32_t(std::clamp<std::int64_t>(v + step, INT32_MIN, INT32_MAX));
}

}  // namespace

std::int32_t trail_gap() { return ceil_gap(spacing_speed()); }

std::int32_t trail_index(std::int32_t rank) { return trail_gap() * rank; }

TrailPoint& hero_trail_pos(std::int32_t rank) { return cats()[trail_index(rank)]; }
TrailPoint& heropos(std::int32_t rank) { return hero_trail_pos(rank); }

std::int32_t& hero_trail_y(std::int32_t rank) { return hero_trail_pos(rank).y; }
std::int32_t& hero_trail_dir(std::int32_t rank) { return hero_trail_pos(rank).dir; }
std::int32_t& trail_z_ref(std::int32_t rank) { return hero_trail_pos(rank).z; }

XYPair hero_tile(std::int32_t rank) { return {hero_tile_x(rank), hero_tile_y(rank)}; }
std::int32_t hero_tile_x(std::int32_t rank) { return hero_trail_pos(rank).x / kTileSize; }
std::int32_t hero_tile_y(std::int32_t rank) { return hero_trail_pos(rank).y / kTileSize; }

void reset_caterpillar_trail() {
  const TrailPoint lead = cats()[0];
  // Starts at 1, so entry 0 is not written and the leader keeps its own height.
  for (std::int32_t i = 1; i <= kLastTrailPoint; ++i) cats()[i] = {lead.x, lead.y, 0, lead.dir};
}

void shift_caterpillar_trail() {
  // Runs from the tail to the front; the other way round, entry 0 would be copied into all the
  // others.
  for (std::int32_t i = kLastTrailPoint; i >= 1; --i) {
    TrailPoint& p = cats()[i];
    const TrailPoint& q = cats()[i - 1];
    p.x = q.x;
    p.y = q.y;
    p.dir = q.dir;
  }
}

void place_hero_on_trail(std::int32_t rank, std::int32_t x, std::int32_t y) {
  const std::int32_t gap = trail_gap();
  for (std::int32_t i = gap * rank; i < gap * rank + gap; ++i) {
    // Indexes past the end fall on the last entry instead of outside cats().
    TrailPoint& p = cats()[std::min(i, kLastTrailPoint)];
    p.x = x;
    p.y = y;
  }
}

void set_hero_speed(std::int32_t rank, std::int32_t speed) {
  HeroMotion& m = hero_motion()[rank];
  const std::int32_t old = m.speed;
  // Stored before the call, because spacing_speed reads the leader's speed from here.
  m.speed = speed;
  if (rank == 0 && old != speed) interpolatecat(old);
}

void interpolatecat(std::int32_t old_speed) {
  const std::int32_t s = spacing_speed();
  const std::int32_t gap = ceil_gap(s);
  if (!read_general_bitset(kKeepLengthBitset)) old_speed = 4;
  if (old_speed != -1 && old_speed != s) {
    const std::int32_t before = old_gap(old_speed);
    // The ranks are all read before one is written, as old and new indexes overlap: from gap 2 to
    // gap 4, rank 1 moves to entry 4, which held rank 2.
    std::array<std::optional<TrailPoint>, kActivePartySlots> saved;
    for (std::int32_t k = 0; k < kActivePartySlots; ++k) {
      const std::int64_t i = std::int64_t(k) * before;
      if (i < 0 || i > kLastTrailPoint) {
        debug_at_errlvl(ErrorLevel::BugLine,
                        "interpolatecat: cats() array access out of bounds (" + std::to_string(i) + ")");
        continue;
      }
      saved[k] = cats()[std::int32_t(i)];
    }
    for (std::int32_t k = 0; k < kActivePartySlots; ++k)
      if (saved[k]) cats()[k * gap] = *saved[k];
  }
  for (std::int32_t i = 0; i <= kLastTrailPoint - gap; i += gap) {
    const TrailPoint from = cats()[i], to = cats()[i + gap];
    const std::int64_t sx = rounded_step(from.x, to.x, gap), sy = rounded_step(from.y, to.y, gap);
    // Entry i + gap keeps its exact value, so rounding errors do not add up beyond one interval: x
    // from 100 to 120 with gap 3 steps by 7 to 107 and 114, then 120.
    for (std::int32_t j = i + 1; j < i + gap; ++j) {
      TrailPoint& p = cats()[j];
      p.x = plus_step(cats()[j - 1].x, sx);
      p.y = plus_step(cats()[j - 1].y, sy);
      p.dir = from.dir;
    }
  }
}

void start_hero_step(std::int32_t rank) {
  HeroMotion& m = hero_motion()[rank];
  switch (hero_trail_pos(rank).dir) {
    case 0: m.ygo = kTileSize; break;
    case 1: m.xgo = -kTileSize; break;
    case 2: m.ygo = -kTileSize; break;
    case 3: m.xgo = kTileSize; break;
    default: break;
  }
}

std::array<std::int32_t, kActivePartySlots>& hero_still_ticks() { return g_still_ticks; }

void reset_trail_state() { g_still_ticks.fill(0); }
