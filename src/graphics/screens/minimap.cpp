#include "graphics/screens/minimap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "core/array.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/uicolors.h"
#include "graphics/images/image_import.h"
#include "graphics/pages/timing.h"

namespace {

std::int32_t map_width(const MINIMAPGENERATOR& gen) {
  return array_length(gen.tilemaps) > 0 ? gen.tilemaps[0]->width : 0;
}

std::int32_t map_height(const MINIMAPGENERATOR& gen) {
  return array_length(gen.tilemaps) > 0 ? gen.tilemaps[0]->height : 0;
}

std::uint8_t scratch_pixel(const Frame* scratch, std::int32_t x, std::int32_t y) {
  return scratch->image[y * scratch->pitch + x];
}

// floor((p + fraction) * scale) can round up to the tile's size when the
// fraction is next to 1; the last column or row is meant.
std::int32_t sample_coord(std::int32_t p, double fraction, float scale) {
  auto v = static_cast<std::int32_t>(std::floor((p + fraction) * scale));
  return std::clamp(v, 0, kTileSize - 1);
}

// The squares of method 2 (and of any other method but 0, 1 and 3).
bool by_majority(std::int32_t method) { return method != 0 && method != 1 && method != 3; }

// Methods 0, 1 and 3; the majority squares are MajorityRun's.
void reduce_tile(MINIMAPGENERATOR& gen, std::int32_t tx, std::int32_t ty, float scale) {
  const std::int32_t zoom = gen.zoom;
  if (gen.method == 0 || gen.method == 3) {
    FramePtr small(frame_scaled_square(gen.scratch, zoom, gen.method == 3));
    if (small) FRAME_DRAW(small.get(), library_master_palette(), nullptr, tx * zoom, ty * zoom, false, gen.output);
    return;
  }
  Frame* out = gen.output;
  for (std::int32_t j = 0; j < zoom; j++) {
    std::int32_t oy = ty * zoom + j;
    if (oy >= out->h) break;
    for (std::int32_t i = 0; i < zoom; i++) {
      std::int32_t ox = tx * zoom + i;
      if (ox >= out->w) break;
      out->image[oy * out->pitch + ox] = static_cast<std::uint8_t>(random_sample(i, j, scale, gen.seed, gen.scratch));
    }
  }
}

// The bytes a plain image Frame's pixels span.
struct Span {
  std::uintptr_t begin = 0, end = 0;
  bool meets(const Span& o) const { return begin < o.end && o.begin < end; }
};

Span span_of(const Frame* f) {
  if (!f->image || f->w <= 0 || f->h <= 0) return {};
  const auto begin = reinterpret_cast<std::uintptr_t>(f->image);
  return {begin, begin + std::uintptr_t(f->pitch) * std::uintptr_t(f->h - 1) + std::uintptr_t(f->w)};
}

// A tile's majority square depends on its picture alone, so each tile is
// voted on once per call of minimap_run. Nothing is kept past the call: a
// tileset repainted or animated between calls is reduced as it looks then,
// and nothing else runs during one. Only a tile drawn alone, opaque and over the
// whole scratch frame is looked up: anywhere else the scratch holds more
// than one picture. A tile found here is not drawn; the scratch frame is
// brought up to date only when something reads it.
class MajorityRun final : public LayerTileSink {
 public:
  MajorityRun(MINIMAPGENERATOR& gen, bool clear_first)
      : gen_(gen), clear_first_(clear_first), area_(gen.zoom * gen.zoom), square_(std::size_t(area_)) {
    const Frame* s = gen.scratch;
    scratch_plain_ = !s->surf && !s->mask && s->image && s->w == kTileSize && s->h == kTileSize && s->pitch >= s->w;
    if (scratch_plain_) scratch_span_ = span_of(s);
    if (!gen.output->surf) output_span_ = span_of(gen.output);
  }
  MajorityRun(const MajorityRun&) = delete;
  MajorityRun& operator=(const MajorityRun&) = delete;
  ~MajorityRun() { catch_up(); }

  void tile(std::int32_t tx, std::int32_t ty) {
    draws_ = 0;
    ready_ = false;
    has_alone_ = false;
    visit_layers_at_tile(*this, gen_.tilemaps, gen_.tilesets, tx, ty, gen_.passmap);
    const std::uint8_t* square = nullptr;
    if (has_alone_ && draws_ == 1) {
      Strip& strip = strips_[alone_strip_];
      const std::size_t at = std::size_t(alone_.tile) * std::size_t(area_);
      if (strip.known[std::size_t(alone_.tile)]) {
        pending_ = alone_;
        has_pending_ = true;
      } else {
        // Drawn over the whole frame: what it held before does not matter.
        has_pending_ = false;
        draw_layer_tile(alone_, gen_.scratch);
        vote(strip.squares.data() + at);
        strip.known[std::size_t(alone_.tile)] = 1;
      }
      square = strip.squares.data() + at;
    } else {
      get_ready();
      vote(square_.data());
      square = square_.data();
    }
    place(square, tx, ty);
  }

  void draw(const LayerTileDraw& d) override {
    if (draws_++ == 0 && alone_candidate(d)) {
      alone_ = d;
      has_alone_ = true;
      return;
    }
    if (has_alone_) {
      get_ready();
      draw_layer_tile(alone_, gen_.scratch);
      has_alone_ = false;
    }
    get_ready();
    draw_layer_tile(d, gen_.scratch);
  }

 private:
  struct Strip {
    const Frame* frame = nullptr;
    bool cacheable = false;
    std::vector<std::uint8_t> squares;
    std::vector<std::uint8_t> known;
  };

  // The scratch frame as the drawing of earlier tiles and this one's clear
  // would have left it.
  void get_ready() {
    if (ready_) return;
    ready_ = true;
    if (clear_first_) {
      has_pending_ = false;
      frame_clear(gen_.scratch, uilook_at(0));
    } else {
      catch_up();
    }
  }

  void catch_up() {
    if (!has_pending_) return;
    has_pending_ = false;
    draw_layer_tile(pending_, gen_.scratch);
  }

  // Whether FRAME_DRAW would copy rows 20 * tile on of the strip over the
  // whole scratch frame; asks for the scratch frame's clip rectangle as that
  // drawing does.
  bool alone_candidate(const LayerTileDraw& d) {
    if (d.trans || !scratch_plain_ || d.tile < 0 || d.tile >= kTilesetTiles) return false;
    const Frame* f = d.strip;
    if (f->surf || !f->image || f->offset.x != 0 || f->offset.y != 0 || f->w < kTileSize ||
        f->h < kTileSize * (d.tile + 1))
      return false;
    const ClipState& c = get_cliprect(gen_.scratch);
    if (c.left > 0 || c.top > 0 || c.right < kTileSize - 1 || c.bottom < kTileSize - 1) return false;
    alone_strip_ = strip_index(f);
    return strips_[alone_strip_].cacheable;
  }

  std::size_t strip_index(const Frame* f) {
    for (std::size_t i = 0; i < strips_.size(); i++)
      if (strips_[i].frame == f) return i;
    Strip s;
    s.frame = f;
    // A strip sharing memory with what the run writes would change under it.
    const Span span = span_of(f);
    s.cacheable = !span.meets(scratch_span_) && !span.meets(output_span_);
    if (s.cacheable) {
      s.squares.resize(std::size_t(kTilesetTiles) * std::size_t(area_));
      s.known.resize(std::size_t(kTilesetTiles));
    }
    strips_.push_back(std::move(s));
    return strips_.size() - 1;
  }

  void vote(std::uint8_t* square) const {
    const std::int32_t zoom = gen_.zoom;
    for (std::int32_t j = 0; j < zoom; j++)
      for (std::int32_t i = 0; i < zoom; i++)
        square[j * zoom + i] = static_cast<std::uint8_t>(majority_colour(i, j, zoom, gen_.scratch));
  }

  void place(const std::uint8_t* square, std::int32_t tx, std::int32_t ty) const {
    Frame* out = gen_.output;
    const std::int32_t zoom = gen_.zoom;
    const std::int32_t ox = tx * zoom;
    const std::int32_t w = std::min(zoom, out->w - ox);
    if (w <= 0) return;
    for (std::int32_t j = 0; j < zoom; j++) {
      const std::int32_t oy = ty * zoom + j;
      if (oy >= out->h) break;
      std::memcpy(out->image + std::ptrdiff_t(oy) * out->pitch + ox, square + j * zoom, std::size_t(w));
    }
  }

  MINIMAPGENERATOR& gen_;
  const bool clear_first_;
  const std::int32_t area_;
  std::vector<std::uint8_t> square_;
  bool scratch_plain_ = false;
  Span scratch_span_, output_span_;
  std::vector<Strip> strips_;
  // This position: draws seen, whether its scratch is up to date, and its
  // first draw while it may stay the only one.
  std::int32_t draws_ = 0;
  bool ready_ = false;
  LayerTileDraw alone_;
  bool has_alone_ = false;
  std::size_t alone_strip_ = 0;
  // The one tile the scratch frame should show but does not yet.
  LayerTileDraw pending_;
  bool has_pending_ = false;
};

}  // namespace

MINIMAPGENERATOR::~MINIMAPGENERATOR() {
  frame_unload(&output);
  frame_unload(&scratch);
  array_free(tilemaps);
  array_free(tilesets);
}

double lcg_fraction(std::uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return seed / 4294967296.0;
}

std::int32_t majority_colour(std::int32_t px, std::int32_t py, std::int32_t zoom, const Frame* scratch) {
  const std::int32_t x0 = px * kTileSize / zoom, x1 = (px * kTileSize + kTileSize) / zoom;
  const std::int32_t y0 = py * kTileSize / zoom, y1 = (py * kTileSize + kTileSize) / zoom;
  const std::uint8_t* image = scratch->image;
  const std::int32_t pitch = scratch->pitch;
  // A block of one colour, the common case in drawn tiles, wins at once.
  const std::uint8_t first = image[y0 * pitch + x0];
  bool uniform = true;
  for (std::int32_t y = y0; y < y1 && uniform; y++)
    for (std::int32_t x = x0; x < x1; x++)
      if (image[y * pitch + x] != first) {
        uniform = false;
        break;
      }
  if (uniform) return first;
  std::int32_t colour[3] = {0, 0, 0};
  std::int32_t count[3] = {0, 0, 0};
  std::int32_t r = 0;
  for (std::int32_t x = x0; x < x1; x++) {
    for (std::int32_t y = y0; y < y1; y++) {
      const std::int32_t v = image[y * pitch + x];
      if (v == colour[0]) {
        count[0]++;
      } else if (v == colour[1]) {
        count[1]++;
      } else if (v == colour[2]) {
        count[2]++;
      } else {
        if (--count[r] < 1) {
          colour[r] = v;
          count[r] = 1;
        }
        r = r == 2 ? 0 : r + 1;
      }
    }
  }
  int best = 0;
  for (int k = 1; k < 3; k++)
    if (count[k] > count[best]) best = k;
  return colour[best];
}

std::int32_t random_sample(std::int32_t px, std::int32_t py, float scale, std::uint32_t& seed, const Frame* scratch) {
  std::int32_t sx = sample_coord(px, lcg_fraction(seed), scale);
  std::int32_t sy = sample_coord(py, lcg_fraction(seed), scale);
  return scratch_pixel(scratch, sx, sy);
}

bool minimap_done(const MINIMAPGENERATOR& gen) { return gen.next_row >= map_height(gen); }

Frame* minimap_run(MINIMAPGENERATOR& gen, double seconds) {
  if (!gen.output || !gen.scratch || gen.zoom < 1 || gen.zoom > kTileSize) return gen.output;
  const float scale = static_cast<float>(kTileSize) / static_cast<float>(gen.zoom);
  const double deadline = gfx_timer() + seconds;
  const std::int32_t wide = map_width(gen), high = map_height(gen);
  const bool clear_first = array_length(gen.tilemaps) > 0 && gen.tilemaps[0]->layernum != 0;
  std::optional<MajorityRun> majority;
  if (by_majority(gen.method)) majority.emplace(gen, clear_first);
  for (std::int32_t y = gen.next_row; y < high; y++) {
    for (std::int32_t x = 0; x < wide; x++) {
      if (majority) {
        majority->tile(x, y);
        continue;
      }
      if (clear_first) frame_clear(gen.scratch, uilook_at(0));
      DRAW_LAYERS_AT_TILE(gen.scratch, gen.tilemaps, gen.tilesets, x, y, gen.passmap);
      reduce_tile(gen, x, y, scale);
    }
    gen.next_row = y + 1;
    if (gfx_timer() > deadline) break;
  }
  return gen.output;
}
