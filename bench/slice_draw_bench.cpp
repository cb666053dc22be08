// A 500-slice screen drawn by walking its tree (refreshing every position,
// clipping each box, laying out the grids) against the same Draw calls made
// from a flat list of the slices, already placed. Also the bytes a slice
// of that screen takes on the heap, its type record and texts included.
#include <malloc.h>

#include <string>
#include <vector>

#include "graphics/text/default_font.h"
#include "graphics/text/fonts.h"
#include "graphics/draw/frame.h"
#include "graphics/pages/pages.h"
#include "graphics/draw/uicolors.h"
#include "ratio_reporter.h"
#include "slices/slice_draw.h"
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

void ours_draw_500_slices(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    draw_slice_tree(screen.root, screen.page);
    benchmark::DoNotOptimize(screen.frame->image[0]);
  }
  state.counters["slices"] = double(screen.slices);
  state.counters["bytes_per_slice"] = double(screen.bytes) / double(screen.slices);
}

void peer_draw_500_slices(benchmark::State& state) {
  Screen screen;
  std::vector<Slice*> flat;
  for (Slice* sl = screen.root; sl; sl = NextSliceInTree(sl, screen.root))
    if (sl->Draw) flat.push_back(sl);
  for (auto _ : state) {
    for (Slice* sl : flat) sl->Draw(sl, screen.page);
    benchmark::DoNotOptimize(screen.frame->image[0]);
  }
}

BENCHMARK(ours_draw_500_slices)->Unit(benchmark::kMicrosecond);
BENCHMARK(peer_draw_500_slices)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return run_ratio_benchmarks(argc, argv); }
