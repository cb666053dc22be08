// The item screen and the inventory's sort over a game of 60 items and an
// inventory of 600 used slots (each item in ten stacks, in a scrambled
// order), on a 320 x 200 page:
//   item_screen_600: a frame of the open screen, the page under it copied
//     and its slice tree (the buttons, 600 planks in the scrolled list, the
//     description) drawn, against the same copy and the Draw calls of the
//     slices on screen made from a flat list. Goal <= 1.3.
//   item_screen_rebuild: the planks made again from the inventory (every
//     plank cloned, its codes expanded and its look set, the tree laid out
//     and drawn once), against the 16.7 ms a tick has at 60 frames a
//     second, so the ratio is the share of the budget spent.
//   sort_mode_<n>: one sort of the scrambled inventory in mode n (0 by
//     class and use, 1 by where usable, 2 by caption, 3 by item number),
//     against the same 16.7 ms. Goal <= 0.1 ms, a ratio <= 0.01.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game/game_floor.h"
#include "game/game_state.h"
#include "game/state/inventory.h"
#include "gamedata/items.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/uicolors.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/window.h"
#include "graphics/sprites/spritefiles.h"
#include "graphics/text/default_font.h"
#include "graphics/text/fonts.h"
#include "menus/menus_floor.h"
#include "ratio_reporter.h"
#include "screens/item_screen.h"
#include "screens/item_screen_sort.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"

namespace {

constexpr std::int32_t kItems = 60, kSlots = 600, kItemWords = 240;
constexpr double kFrameBudget = 1.0 / 60;

// Items of every class the sort keys tell apart: in-battle and
// outside-battle attacks, text boxes, spell books, the five equipment
// slots and plain ones, each used up never, once or otherwise.
std::vector<int> item_record(std::int32_t id) {
  std::vector<int> r(std::size_t(std::max(kItemWords, item_array_size())), 0);
  const std::string name = "Thing " + std::to_string((id * 7) % kItems);
  r[0] = std::int32_t(name.size());
  for (std::size_t i = 0; i < name.size(); i++) r[1 + i] = name[i];
  switch (id % 6) {
    case 0: r[47] = 1 + id; break;
    case 1: r[51] = 1 + id; break;
    case 2: r[51] = -1 - id; break;
    case 3: r[50] = 1 + id; break;
    case 4: r[239] = 1 << (id % 5); break;
    default: break;
  }
  r[73] = id % 3;
  return r;
}

// The game's folder, removed when the program ends.
struct GameFolder {
  std::string path;
  GameFolder() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/mvl_party_bench.XXXXXX";
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~GameFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

// The inventory in its scrambled order: slot s holds a stack of item
// (s * 37) % 60.
std::vector<InventorySlot> scrambled;

// The game is written once; the timing starts a moment later, when the
// files are no longer new, as a game's files are by the time it plays.
void prepare_game() {
  static GameFolder folder;
  static bool written = false;
  static bool done = [] {
    init_slices();
    std::vector<std::int32_t> font(FONT_BITMAP_WORDS);
    get_default_font(font.data());
    rebuild_fonts(font.data());
    for (int i = 0; i < 4; i++) {
      Frame* f = frame_new(320, 200, 1, true);
      register_page(f);
      frame_unload(&f);
    }
    set_window_size_state({320, 200});
    return true;
  }();
  (void)done;
  for (int i = 0; i < kUiColourCount; i++) uilook()[std::size_t(i)] = 16 + i;
  install_game_hooks();
  install_menus_hooks();
  game_session().working_folder = folder.path;
  game_session().archinym = "t";
  GameFileHooks files = game_file_hooks();
  files.working_dir = [] { return game_session().working_folder; };
  set_game_file_hooks(files);
  gen()[82] = kItems - 1;
  gen()[85] = kSlots - 1;
  gen()[193] = 99;
  if (!written) {
    SETBINSIZE(binITM, kItemWords * 2);
    for (std::int32_t id = 0; id < kItems; id++) {
      std::vector<int> r = item_record(id);
      saveitemdata(r, id);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    written = true;
  }
  scrambled.assign(kSlots, InventorySlot{});
  for (std::int32_t s = 0; s < kSlots; s++) {
    InventorySlot& slot = inventory()[s];
    slot.used = true;
    slot.id = (s * 37) % kItems;
    slot.num = 1 + s % 9;
    update_inventory_caption(s);
    scrambled[std::size_t(s)] = slot;
  }
}

void restore_inventory() {
  for (std::int32_t s = 0; s < kSlots; s++) inventory()[s] = scrambled[std::size_t(s)];
}

struct OpenScreen {
  ItemScreenState state;
  OpenScreen() {
    prepare_game();
    restore_inventory();
    item_screen_open(state);
    frame();
  }
  ~OpenScreen() {
    reset_menus_floor_state();
    reset_game_floor_state();
  }
  void frame() {
    copy_page(state.page, vpage);
    DrawSlice(state.planks.m, vpage);
  }
  // Whether the slice shows: it and its ancestors visible, inside every
  // clipping ancestor.
  bool on_screen(Slice* sl) const {
    for (Slice* p = sl; p; p = p->Parent) {
      if (!p->Visible) return false;
      if (p == sl || !p->Clip) continue;
      if (sl->ScreenPos.x + sl->Size.x <= p->ScreenPos.x || sl->ScreenPos.x >= p->ScreenPos.x + p->Size.x ||
          sl->ScreenPos.y + sl->Size.y <= p->ScreenPos.y || sl->ScreenPos.y >= p->ScreenPos.y + p->Size.y)
        return false;
    }
    return true;
  }
};

void ours_item_screen_600(benchmark::State& state) {
  OpenScreen screen;
  for (auto _ : state) screen.frame();
}

void peer_item_screen_600(benchmark::State& state) {
  OpenScreen screen;
  std::vector<Slice*> shown;
  Slice* root = screen.state.planks.m;
  for (Slice* sl = root; sl; sl = NextSliceInTree(sl, root))
    if (sl->Draw && screen.on_screen(sl)) shown.push_back(sl);
  for (auto _ : state) {
    copy_page(screen.state.page, vpage);
    for (Slice* sl : shown) sl->Draw(sl, vpage);
  }
  state.counters["slices_drawn"] = double(shown.size());
}

void ours_item_screen_rebuild(benchmark::State& state) {
  OpenScreen screen;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    item_screen_refresh(screen.state);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(spent.count());
  }
}

void ours_sort(benchmark::State& state, std::int32_t mode) {
  prepare_game();
  gen()[190] = mode;
  for (auto _ : state) {
    restore_inventory();
    const auto start = std::chrono::steady_clock::now();
    sort_inventory();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(spent.count());
  }
  reset_game_floor_state();
}

// The budget as a peer: an iteration of exactly one frame's time.
void peer_frame_budget(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(kFrameBudget);
}

BENCHMARK(ours_item_screen_600)->Unit(benchmark::kMicrosecond);
BENCHMARK(peer_item_screen_600)->Unit(benchmark::kMicrosecond);
BENCHMARK(ours_item_screen_rebuild)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(peer_frame_budget)->Name("peer_item_screen_rebuild")->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK_CAPTURE(ours_sort, 0, 0)->Name("ours_sort_mode_0")->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(peer_frame_budget)->Name("peer_sort_mode_0")->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK_CAPTURE(ours_sort, 1, 1)->Name("ours_sort_mode_1")->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(peer_frame_budget)->Name("peer_sort_mode_1")->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK_CAPTURE(ours_sort, 2, 2)->Name("ours_sort_mode_2")->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(peer_frame_budget)->Name("peer_sort_mode_2")->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK_CAPTURE(ours_sort, 3, 3)->Name("ours_sort_mode_3")->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(peer_frame_budget)->Name("peer_sort_mode_3")->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) { return run_ratio_benchmarks(argc, argv); }
