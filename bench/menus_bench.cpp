// The menus and the text box, each against a plain form of the same work:
//   menu_200: a menu of 200 items showing 10 rows, scrolled so that item
//     150 is under the cursor, drawn through the menu engine (captions
//     refreshed, box positioned, rows and scroll bar) onto a 320 x 200
//     page, against the same box, bar and ten texts drawn from a flat list
//     (edgeboxstyle, a rectangle and ten print_string calls in the edged
//     font the menu's rows are drawn in). Goal <= 1.3.
//   menu_captions: the caption refresh alone (every item's caption built
//     as drawing does), against the same flat draw: its ratio over
//     menu_200's is the refresh's share of the menu's drawing.
//   textbox_tick: one tick of an 8-line text box typing (the line reveal
//     and the box's slices drawn), against the 16.7 ms a tick has at 60
//     frames a second, so the ratio is the share of the budget spent.
//     Goal <= 0.01.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "game/game_floor.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/menus/menu_defs.h"
#include "game/menus/menu_engine_hooks.h"
#include "game/textboxes/textboxes.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/uicolors.h"
#include "graphics/pages/pages.h"
#include "graphics/screens/boxes.h"
#include "graphics/text/default_font.h"
#include "graphics/text/fonts.h"
#include "graphics/text/text_render.h"
#include "menus/menus_floor.h"
#include "ratio_reporter.h"
#include "slices/planks.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"

namespace {

constexpr std::int32_t kItems = 200, kRows = 10, kCursor = 150;
constexpr double kFrameBudget = 1.0 / 60;

void prepare_drawing() {
  init_slices();
  std::vector<std::int32_t> font(FONT_BITMAP_WORDS);
  get_default_font(font.data());
  rebuild_fonts(font.data());
  for (int i = 0; i < kUiColourCount; i++) uilook()[std::size_t(i)] = 16 + i;
}

struct BigMenu {
  std::int32_t page = allocatepage(320, 200, 8);
  MenuDef menu;
  MenuState state;
  std::vector<std::string> shown;  // the ten rows' texts, for the flat list

  BigMenu() {
    prepare_drawing();
    install_game_hooks();
    install_menus_hooks();
    for (std::int32_t i = 0; i < kItems; i++) append_menu_item(menu, "Item number " + std::to_string(i));
    menu.maxrows = kRows;
    init_menu_state_for_menu(state, &menu);
    state.pt = kCursor;
    state.top = kCursor - kRows / 2;
    menu_engine_hooks().draw_menu(menu, state, page);
    for (std::int32_t r = state.top; r < state.top + kRows && r < kItems; r++)
      shown.push_back(menu.items[std::size_t(r)]->text);
  }
  ~BigMenu() {
    freepage(page);
    reset_menus_floor_state();
    reset_game_floor_state();
    reset_slices_state();
  }
};

void ours_menu_200(benchmark::State& state) {
  BigMenu m;
  for (auto _ : state) menu_engine_hooks().draw_menu(m.menu, m.state, m.page);
}

void ours_menu_captions(benchmark::State& state) {
  BigMenu m;
  auto caption = menu_engine_hooks().menu_item_caption;
  for (auto _ : state)
    for (MenuDefItem* item : m.menu.items) item->text = caption(*item, m.menu);
}

// The same box, a bar at the right edge and the ten rows from a flat list,
// in the same font.
void flat_menu(benchmark::State& state) {
  BigMenu m;
  const XYWHRect r = m.menu.rect;
  for (auto _ : state) {
    edgeboxstyle(r.x, r.y, r.wide, r.high, m.menu.boxstyle, m.page, false);
    rectangle(r.x + r.wide - 6, r.y + 2 + (r.high - 4) * kCursor / kItems, 4, 4, uilook()[5], m.page);
    for (std::size_t i = 0; i < m.shown.size(); i++)
      print_string(m.shown[i], r.x + 8, r.y + 8 + 10 * std::int32_t(i), m.page, false, 1);
  }
}

// An 8-line box on the game screen's slices, its lines typed again from
// the first each time they all show.
struct TypingBox {
  std::int32_t page = allocatepage(320, 200, 8);
  TypingBox() {
    prepare_drawing();
    install_game_hooks();
    install_menus_hooks();
    game_slice_tree_setup();
    TextboxState& box = textbox_state();
    box.id = 1;
    box.box.lines.assign(8, std::string(38, 'x'));
    box.box.shrink = -1;
    box.showing = true;
    build_textbox_slices(box);
  }
  ~TypingBox() {
    reset_textbox();
    free_game_slices();
    freepage(page);
    reset_menus_floor_state();
    reset_game_floor_state();
    reset_slices_state();
  }
  void tick() {
    TextboxState& box = textbox_state();
    if (box.fully_shown) {
      box.fully_shown = false;
      box.lines_shown = -1;
    }
    menu_engine_hooks().update_textbox_reveal();
    draw_slice_tree(box.sl, page);
  }
};

void ours_textbox_tick(benchmark::State& state) {
  TypingBox b;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    b.tick();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(spent.count());
  }
}

// The budget as a peer: an iteration of exactly one frame's time.
void peer_frame_budget(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(kFrameBudget);
}

BENCHMARK(ours_menu_200)->Unit(benchmark::kMicrosecond);
BENCHMARK(flat_menu)->Name("peer_menu_200")->Unit(benchmark::kMicrosecond);
BENCHMARK(ours_menu_captions)->Unit(benchmark::kMicrosecond);
BENCHMARK(flat_menu)->Name("peer_menu_captions")->Unit(benchmark::kMicrosecond);
BENCHMARK(ours_textbox_tick)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(peer_frame_budget)->Name("peer_textbox_tick")->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) { return run_ratio_benchmarks(argc, argv); }
