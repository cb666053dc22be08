// A 500-slice screen drawn by walking its tree (refreshing every position,
// clipping each box, laying out the grids) against the same Draw calls made
// from a flat list of the slices, already placed. Also the bytes a slice
// of that screen takes on the heap, its type record and texts included;
// and a screen of the drawn shapes at ordinary sizes (lines, ellipses,
// rectangles with sprite borders, missing-asset crosses) drawn both ways.
#include <malloc.h>

#include <string>
#include <vector>

#include "graphics/draw/frame.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/uicolors.h"
#include "graphics/pages/pages.h"
#include "graphics/text/default_font.h"
#include "graphics/text/fonts.h"
#include "ratio_reporter.h"
#include "slices/slice_draw.h"
#include "slices/slice_sprite.h"
#include "slices/slice_types.h"

namespace {

constexpr std::int32_t kBoxes = 25;  // of 20 slices each

struct Screen {
  FramePtr frame{frame_new(320, 200, 1, true)};
  std::int32_t page = register_page(frame.get());
  Slice* root = nullptr;
  std::int32_t slices = 0;
  std::size_t bytes = 0;

  Screen() {
    init_slices();
    std::vector<std::int32_t> font(FONT_BITMAP_WORDS);
    get_default_font(font.data());
    rebuild_fonts(font.data());
    for (int i = 0; i < kUiColourCount; i++) uilook()[std::size_t(i)] = 16 + i;
    const std::size_t heap_before = mallinfo2().uordblks;
    root = NewSliceByType(slContainer, nullptr, 0);
    root->Size = {320, 200};
    // Each box: a clipping container with a background, a title and a 2 by
    // 4 grid of cells, each cell a rectangle holding a number.
    for (std::int32_t b = 0; b < kBoxes; b++) {
      Slice* box = NewSliceByType(slContainer, root, 0);
      box->Pos = {64 * (b % 5), 40 * (b / 5)};
      box->Size = {62, 38};
      box->Clip = -1;
      Slice* bg = NewSliceByType(slRectangle, box, 0);
      bg->Fill = -1;
      ChangeRectangleSlice(bg, -2, 3 + b % 10, 7, -1);
      Slice* title = NewSliceByType(slText, box, 0);
      ChangeTextSlice(title, "Box " + std::to_string(b), 7);
      Slice* grid = NewSliceByType(slGrid, box, 0);
      grid->Pos = {2, 10};
      grid->Size = {58, 26};
      ChangeGridSlice(grid, 2, 4);
      for (std::int32_t c = 0; c < 8; c++) {
        Slice* cell = NewSliceByType(slRectangle, grid, 0);
        cell->Fill = -1;
        ChangeRectangleSlice(cell, -2, 20 + c, 4, -1, c % 2);
        Slice* label = NewSliceByType(slText, cell, 0);
        ChangeTextSlice(label, std::to_string(c), 8);
      }
    }
    bytes = mallinfo2().uordblks - heap_before;
    for (Slice* sl = root; sl; sl = NextSliceInTree(sl, root)) slices++;
    draw_slice_tree(root, page);
  }
  ~Screen() {
    DeleteSlice(root);
    freepage(page);
    reset_slices_state();
  }
};

// The tree drawn from its root, against the same Draw calls from a flat list.
template <class Scene>
void draw_tree(benchmark::State& state, Scene& screen) {
  for (auto _ : state) {
    draw_slice_tree(screen.root, screen.page);
    benchmark::DoNotOptimize(screen.frame->image[0]);
  }
}

template <class Scene>
void draw_flat(benchmark::State& state) {
  Scene screen;
  std::vector<Slice*> flat;
  for (Slice* sl = screen.root; sl; sl = NextSliceInTree(sl, screen.root))
    if (sl->Draw) flat.push_back(sl);
  for (auto _ : state) {
    for (Slice* sl : flat) sl->Draw(sl, screen.page);
    benchmark::DoNotOptimize(screen.frame->image[0]);
  }
}

void ours_draw_500_slices(benchmark::State& state) {
  Screen screen;
  draw_tree(state, screen);
  state.counters["slices"] = double(screen.slices);
  state.counters["bytes_per_slice"] = double(screen.bytes) / double(screen.slices);
}

void peer_draw_500_slices(benchmark::State& state) { draw_flat<Screen>(state); }

// Box-border sprites of 16 pieces of 16 by 16, with transparent stripes.
void load_border(Frame** sprite, std::int32_t, std::int32_t, Palette16** pal, std::int32_t) {
  *sprite = frame_new(16, 16, 16, true);
  for (int n = 0; n < 16; n++)
    for (int i = 0; i < 256; i++) (*sprite)[n].image[i] = i % 5 ? std::uint8_t(n + 1) : 0;
  *pal = nullptr;
}
std::int32_t one_border() { return 1; }

struct Shapes {
  FramePtr frame{frame_new(320, 200, 1, true)};
  std::int32_t page = register_page(frame.get());
  Slice* root = nullptr;

  Shapes() {
    init_slices();
    GraphicsHooks h = graphics_hooks();
    h.load_sprite_and_pal = load_border;
    h.highest_box_border = one_border;
    set_graphics_hooks(h);
    for (int i = 0; i < kUiColourCount; i++) uilook()[std::size_t(i)] = 16 + i;
    root = NewSliceByType(slContainer, nullptr, 0);
    root->Size = {320, 200};
    for (std::int32_t n = 0; n < 20; n++) {
      const XYPair at{16 * n - 8, 10 * n - 20};
      Slice* line = NewSliceByType(slLine, root, 0);
      line->Pos = at;
      line->Size = {200 - 9 * n, 150 - 4 * n};
      GetLineSliceData(line)->col = 20 + n;
      Slice* ellipse = NewSliceByType(slEllipse, root, 0);
      ellipse->Pos = {at.x + 4, at.y + 6};
      ellipse->Size = {30 + 3 * n, 20 + 2 * n};
      ChangeEllipseSlice(ellipse, 40 + n, n % 2 ? 60 : 0);
      Slice* box = NewSliceByType(slRectangle, root, 0);
      box->Pos = {at.x + 10, at.y};
      box->Size = {40 + 5 * n, 30 + 3 * n};
      ChangeRectangleSlice(box, -2, 0, 7, -3, 2, 0, 0);
      Slice* cross = NewSliceByType(slSprite, root, 0);
      cross->Pos = {at.x + 20, at.y + 10};
      cross->Size = {24 + n, 16 + n};
      SETSPRITETOASSET(cross, "none.png", false);
    }
    draw_slice_tree(root, page);
  }
  ~Shapes() {
    DeleteSlice(root);
    freepage(page);
    reset_slices_state();
  }
};

void ours_draw_shapes(benchmark::State& state) {
  Shapes screen;
  draw_tree(state, screen);
}

void peer_draw_shapes(benchmark::State& state) { draw_flat<Shapes>(state); }

BENCHMARK(ours_draw_500_slices)->Unit(benchmark::kMicrosecond);
BENCHMARK(peer_draw_500_slices)->Unit(benchmark::kMicrosecond);
BENCHMARK(ours_draw_shapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(peer_draw_shapes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return run_ratio_benchmarks(argc, argv); }
