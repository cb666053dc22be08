#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/input_fixture.h"
#include "slices/planks.h"

namespace {

struct Box {
  std::int32_t x, y, w, h;
};

// A menu root with planks laid out by hand: the operations read the screen
// positions as the last refresh left them, so none is refreshed here.
class Planks : public fakeinput::InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    reset_slices_state();
    typing_resets = 0;
    PlankHooks h;
    h.reset_select_by_typing = [] { typing_resets++; };
    set_plank_hooks(h);
    root = NewSlice(nullptr);
    state.m = root;
  }
  void TearDown() override {
    DeleteSlice(root);
    reset_slices_state();
    InputTest::TearDown();
  }
  Slice* plank(Box b, Slice* parent = nullptr) {
    Slice* sl = NewSlice(parent ? parent : root);
    sl->Lookup = lookup::plank_holder;
    sl->ScreenPos = {b.x, b.y};
    sl->Size = {b.w, b.h};
    return sl;
  }
  std::vector<Slice*> planks(const std::vector<Box>& boxes, Slice* parent = nullptr) {
    std::vector<Slice*> out;
    for (const Box& b : boxes) out.push_back(plank(b, parent));
    return out;
  }
  // A Scroll slice of 40 x 30 at (0, 0) holding n planks of 40 x 10, one
  // under another from the top.
  std::vector<Slice*> scrolled_column(int n) {
    Slice* scroll = NewSlice(root);
    scroll->SliceType = slScroll;
    scroll->Size = {40, 30};
    std::vector<Slice*> col;
    for (int i = 0; i < n; i++) col.push_back(plank({0, 10 * i, 40, 10}, scroll));
    return col;
  }
  void keys(std::initializer_list<std::int32_t> scancodes) {
    for (std::int32_t sc : scancodes) press(sc);
    tick();
    for (std::int32_t sc : scancodes) release(sc);
  }
  static inline int typing_resets = 0;
  Slice* root = nullptr;
  PlankState state;
};

// Moving by geometry: the index of the plank selected afterwards (-1 for
// no change), the current one being plank 0.
struct MoveCase {
  std::string name;
  std::vector<Box> boxes;
  std::int32_t axis, dir;
  std::int32_t want;
};

class PlankMoves : public Planks, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PlankMoves, SelectsTheBestScoreAhead) {
  const MoveCase& c = GetParam();
  std::vector<Slice*> all = planks(c.boxes);
  state.cur = all[0];
  const bool changed = plank_move_in_direction(state, c.axis, c.dir);
  EXPECT_EQ(changed, c.want >= 0);
  EXPECT_EQ(state.cur, all[std::size_t(c.want >= 0 ? c.want : 0)]);
}

// Boxes of 40 x 10 unless said otherwise; the current plank comes first.
INSTANTIATE_TEST_SUITE_P(
    Scores, PlankMoves,
    ::testing::Values(
        MoveCase{"RowRightTakesTheNext", {{0, 0, 40, 10}, {50, 0, 40, 10}, {100, 0, 40, 10}}, 0, 1, 1},
        MoveCase{"RowRightFromTheLastFindsNothing", {{100, 0, 40, 10}, {0, 0, 40, 10}, {50, 0, 40, 10}}, 0, 1, -1},
        // (50, 10) scores 1625 and comes first in tree order; (0, 10) scores 5.
        MoveCase{"DownPrefersTheColumn", {{0, 0, 40, 10}, {50, 10, 40, 10}, {0, 10, 40, 10}, {50, 0, 40, 10}}, 1, 1,
                 2},
        MoveCase{"DownTakesTheSideOneAlone", {{0, 0, 40, 10}, {50, 10, 40, 10}, {50, 0, 40, 10}}, 1, 1, 1},
        MoveCase{"SameRowIsNotAhead", {{0, 0, 40, 10}, {50, 0, 40, 10}}, 1, 1, -1},
        MoveCase{"UpMirrorsDown", {{0, 10, 40, 10}, {50, 0, 40, 10}, {0, 0, 40, 10}}, 1, -1, 2},
        MoveCase{"Distance10000Accepted", {{0, 0, 40, 10}, {0, 10005, 40, 10}}, 1, 1, 1},
        MoveCase{"Distance10001Rejected", {{0, 0, 40, 10}, {0, 10006, 40, 10}}, 1, 1, -1},
        MoveCase{"Across106Rejected", {{0, 0, 40, 10}, {126, 15, 40, 10}}, 1, 1, -1},
        MoveCase{"Across105Accepted", {{0, 0, 40, 10}, {125, 15, 40, 10}}, 1, 1, 1},
        // Equal scores on either side of the centre line: the first stays.
        MoveCase{"TieKeepsTheFirstLeft", {{50, 0, 40, 10}, {0, 20, 40, 10}, {100, 20, 40, 10}}, 1, 1, 1},
        MoveCase{"TieKeepsTheFirstRight", {{50, 0, 40, 10}, {100, 20, 40, 10}, {0, 20, 40, 10}}, 1, 1, 1},
        // A centre within the current plank's reach counts only when the two
        // overlap.
        MoveCase{"WithinReachOverlapping", {{0, 0, 40, 40}, {0, 20, 40, 10}}, 1, 1, 1},
        MoveCase{"WithinReachApart", {{0, 0, 40, 40}, {41, 20, 10, 10}}, 1, 1, -1}),
    [](const ::testing::TestParamInfo<MoveCase>& p) { return p.param.name; });

TEST_F(Planks, NoCurrentPlankTakesTheTopLeftAndCountsAsAChange) {
  std::vector<Slice*> all = planks({{50, 0, 40, 10}, {0, 0, 40, 10}, {0, 0, 40, 10}, {50, 10, 40, 10}});
  EXPECT_TRUE(plank_move_in_direction(state, 0, 1));
  EXPECT_EQ(state.cur, all[2]);  // the later of two at the same place
  state.cur = nullptr;
  EXPECT_TRUE(select_last_plank(state));
  EXPECT_EQ(state.cur, all[3]);
  EXPECT_FALSE(select_last_plank(state));
  EXPECT_TRUE(select_first_plank(state));
  EXPECT_EQ(state.cur, all[2]);

  PlankState empty;
  empty.m = NewSlice(root);
  EXPECT_TRUE(plank_move_in_direction(empty, 1, 1));
  EXPECT_EQ(empty.cur, nullptr);
  EXPECT_FALSE(plank_move_in_list(empty, 1));
}

TEST_F(Planks, PlanksAreVisibleHoldersInTreeOrder) {
  Slice* a = plank({0, 0, 10, 10});
  Slice* inner = plank({0, 0, 5, 5}, a);
  Slice* other = NewSlice(root);
  Slice* hidden_parent = NewSlice(root);
  hidden_parent->Visible = 0;
  plank({0, 0, 10, 10}, hidden_parent);
  Slice* b = plank({0, 0, 10, 10}, other);
  EXPECT_EQ(FIND_ALL_PLANKS(state, root), (std::vector<Slice*>{a, inner, b}));
  EXPECT_EQ(FIND_ALL_PLANKS(state, other), (std::vector<Slice*>{b}));

  state.is_plank = [](Slice* sl) { return sl->Lookup == 0; };
  EXPECT_EQ(FIND_ALL_PLANKS(state, root), (std::vector<Slice*>{root, other, hidden_parent}));

  EXPECT_TRUE(FIND_ALL_PLANKS(state, nullptr).empty());
  EXPECT_FALSE(DEFAULT_IS_PLANK(nullptr));
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"FIND_ALL_PLANKS: null m ptr", "DEFAULT_IS_PLANK: null slice ptr"}));
}

TEST_F(Planks, ListOrderStopsAtBothEnds) {
  std::vector<Slice*> all = planks({{0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}});
  state.cur = all[1];
  EXPECT_TRUE(plank_move_in_list(state, 1));
  EXPECT_EQ(state.cur, all[2]);
  EXPECT_FALSE(plank_move_in_list(state, 1));
  state.cur = all[0];
  EXPECT_FALSE(plank_move_in_list(state, -1));
  EXPECT_EQ(state.cur, all[0]);
}

TEST_F(Planks, ArrowKeys) {
  std::vector<Slice*> row = planks({{0, 0, 40, 10}, {50, 0, 40, 10}, {100, 0, 40, 10}});
  state.cur = row[2];
  keys({77});  // right, off the end of the row: geometry and list order both fail
  EXPECT_FALSE(PLANK_MENU_ARROWS(state));
  EXPECT_EQ(state.cur, row[2]);
  EXPECT_EQ(typing_resets, 0);

  keys({75});  // left
  EXPECT_TRUE(PLANK_MENU_ARROWS(state));
  EXPECT_EQ(state.cur, row[1]);
  EXPECT_EQ(typing_resets, 1);

  keys({71, 79});  // Home and End in one tick: End wins
  EXPECT_TRUE(PLANK_MENU_ARROWS(state));
  EXPECT_EQ(state.cur, row[2]);

  // Page Down without a Scroll slice counts as a change but stays put.
  keys({81});
  EXPECT_TRUE(PLANK_MENU_ARROWS(state));
  EXPECT_EQ(state.cur, row[2]);

  // Moved far right, the first plank is ahead by geometry but not in list
  // order.
  row[0]->ScreenPos = {500, 0};
  keys({77});
  EXPECT_FALSE(PLANK_MENU_ARROWS(state, nullptr, true));
  EXPECT_EQ(state.cur, row[2]);
  keys({77});
  EXPECT_TRUE(PLANK_MENU_ARROWS(state));
  EXPECT_EQ(state.cur, row[0]);
}

TEST_F(Planks, PagingMovesBySomeScrollHeight) {
  std::vector<Slice*> col = scrolled_column(8);
  state.cur = col[1];
  PLANK_MENU_SCROLL_PAGE(state, 1);
  EXPECT_EQ(state.cur, col[4]);
  PLANK_MENU_SCROLL_PAGE(state, -1);
  EXPECT_EQ(state.cur, col[1]);
  PLANK_MENU_SCROLL_PAGE(state, -1);
  EXPECT_EQ(state.cur, col[0]);

  state.cur = nullptr;
  PLANK_MENU_SCROLL_PAGE(state, 1);
  EXPECT_EQ(state.cur, col[3]);

  PlankState empty;
  empty.m = NewSlice(root);
  PLANK_MENU_SCROLL_PAGE(empty, 1);
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine, "PLANK_MENU_SCROLL_PAGE: No cursor, and can't find one"));
}

TEST_F(Planks, WheelScrollsByStepClampedToTheContent) {
  std::vector<Slice*> col = scrolled_column(4);  // bottom at 40
  MouseState& mouse = get_mouse_state();
  mouse.position = {5, 5};
  mouse.wheel_change = 120;
  EXPECT_TRUE(PLANK_MENU_MOUSE_WHEEL(state, 10));
  EXPECT_EQ(col[0]->Pos.y, -10);

  // Another notch would leave a gap below: clamped to the 10 left, already
  // used, as the screen positions still stand.
  for (std::size_t i = 0; i < col.size(); i++) col[i]->ScreenPos.y = std::int32_t(10 * i) - 10;
  EXPECT_TRUE(PLANK_MENU_MOUSE_WHEEL(state, 10));
  EXPECT_EQ(col[0]->Pos.y, -10);

  // Back up by 3 notches of 10 clamps at the top.
  mouse.wheel_change = -360;
  EXPECT_TRUE(PLANK_MENU_MOUSE_WHEEL(state, 10));
  EXPECT_EQ(col[0]->Pos.y, 0);

  // Halves round to even: 3 * 60 / 120 = 1.5 gives 2.
  for (std::size_t i = 0; i < col.size(); i++) col[i]->ScreenPos.y = std::int32_t(10 * i) - 10;
  mouse.wheel_change = -60;
  EXPECT_TRUE(PLANK_MENU_MOUSE_WHEEL(state, 3));
  EXPECT_EQ(col[0]->Pos.y, 2);

  mouse.position = {50, 5};
  EXPECT_FALSE(PLANK_MENU_MOUSE_WHEEL(state, 10));
  EXPECT_TRUE(plank_menu_wheel_scroll(state, 5, false));
  EXPECT_EQ(col[0]->Pos.y, 7);

  PlankState no_scroll;
  no_scroll.m = col[0];
  EXPECT_FALSE(plank_menu_wheel_scroll(no_scroll, 5, false));
}

TEST_F(Planks, ReselectsTheNearestAfterARebuild) {
  std::vector<Slice*> all = planks({{0, 0, 40, 10}, {0, 10, 40, 10}, {0, 20, 40, 10}});
  state.cur = all[1];
  REMEMBER_PLANK_CURSOR_POS(state);
  EXPECT_TRUE(state.cursor_saved);
  EXPECT_EQ(state.cursor_x, 20);
  EXPECT_EQ(state.cursor_y, 15);

  DeleteSliceChildren(root);
  std::vector<Slice*> rebuilt = planks({{0, 22, 40, 10}, {0, 0, 40, 10}, {0, 12, 40, 10}, {0, 8, 40, 10}});
  reselect_saved_plank(state);
  EXPECT_EQ(state.cur, rebuilt[2]);  // centres 17 and 13 are both 2 away: the first wins
  EXPECT_FALSE(state.cursor_saved);
  EXPECT_EQ(typing_resets, 1);

  reselect_saved_plank(state);
  EXPECT_EQ(state.cur, nullptr);
  EXPECT_EQ(typing_resets, 1);
}

// The screens rebuild planks while cur still names a deleted one: every
// operation drops it before reading it (ASan checks the reads).
TEST_F(Planks, DeletedCurrentPlankIsNeverRead) {
  using Op = void (*)(PlankState&);
  const std::vector<std::pair<std::string, Op>> ops = {
      {"direction", [](PlankState& s) { plank_move_in_direction(s, 1, 1); }},
      {"list", [](PlankState& s) { plank_move_in_list(s, 1); }},
      {"page", [](PlankState& s) { PLANK_MENU_SCROLL_PAGE(s, 1); }},
      {"scrolling", [](PlankState& s) { UPDATE_PLANK_SCROLLING(s); }},
      {"remember", [](PlankState& s) { REMEMBER_PLANK_CURSOR_POS(s); }},
      {"first", [](PlankState& s) { select_first_plank(s); }},
      {"extra", [](PlankState& s) { select_plank_by_extra(s, 0, 7); }},
  };
  for (const auto& [name, op] : ops) {
    Slice* gone = plank({0, 0, 40, 10});
    state.cur = gone;
    DeleteSlice(gone);
    Slice* fresh = plank({0, 30, 40, 10});
    op(state);
    EXPECT_TRUE(state.cur == nullptr || state.cur == fresh) << name;
    DeleteSliceChildren(root);
  }
}

// A rebuild may make a new plank at the address of the deleted selection;
// the selection is still gone, not moved to the new plank.
TEST_F(Planks, APlankMadeWhereTheSelectedOneWasIsNotTheSelection) {
  plank({0, 0, 40, 10});
  Slice* gone = plank({0, 10, 40, 10});
  const auto was = reinterpret_cast<std::uintptr_t>(gone);
  state.cur = gone;
  DeleteSlice(gone);
  // The allocator decides where the new one goes; try until one lands there.
  std::vector<Slice*> elsewhere;
  Slice* fresh = nullptr;
  for (int tries = 0; tries < 100 && !fresh; tries++) {
    Slice* sl = plank({0, 10, 40, 10});
    if (reinterpret_cast<std::uintptr_t>(sl) == was) {
      fresh = sl;
    } else {
      elsewhere.push_back(sl);
    }
  }
  for (Slice* sl : elsewhere) DeleteSlice(sl);
  if (!fresh) GTEST_SKIP() << "no slice was made at the deleted one's address (a quarantining allocator)";
  EXPECT_FALSE(plank_move_in_list(state, -1));
  EXPECT_EQ(state.cur, nullptr);
  state.cur = fresh;
  EXPECT_TRUE(plank_move_in_list(state, -1));
}

TEST_F(Planks, RememberedCentrePastTheEndOfTheRangeStaysAtItsEnd) {
  state.cur = plank({2147483647 - 1, -2147483647 - 1, 10, -10});
  REMEMBER_PLANK_CURSOR_POS(state);
  EXPECT_TRUE(state.cursor_saved);
  EXPECT_EQ(state.cursor_x, 2147483647);
  EXPECT_EQ(state.cursor_y, -2147483647 - 1);
  reselect_saved_plank(state);
  EXPECT_EQ(state.cur, root->FirstChild);
}

TEST_F(Planks, FindsByPointExtraAndScroll) {
  Slice* clip = NewSlice(root);
  clip->Clip = -1;
  clip->ScreenPos = {0, 0};
  clip->Size = {100, 20};
  Slice* outside = plank({0, 30, 40, 10}, clip);
  Slice* seen = plank({0, 30, 40, 10});
  seen->Extra[2] = 7;
  Slice* later = plank({0, 0, 40, 10});
  later->Extra[2] = 7;
  EXPECT_EQ(FIND_PLANK_AT_POS(state, 5, 35, nullptr), seen);
  EXPECT_EQ(FIND_PLANK_AT_POS(state, 45, 35, nullptr), nullptr);
  (void)outside;
  EXPECT_EQ(FIND_PLANK_BY_EXTRA(state, 2, 7, nullptr), seen);
  EXPECT_EQ(FIND_PLANK_BY_EXTRA(state, 3, 7, nullptr), nullptr);
  EXPECT_TRUE(select_plank_by_extra(state, 2, 7));
  EXPECT_EQ(state.cur, seen);
  EXPECT_FALSE(select_plank_by_extra(state, 0, 99));
  EXPECT_EQ(state.cur, seen);

  EXPECT_EQ(FIND_PLANK_SCROLL(root), nullptr);
  Slice* scroll = NewSlice(later);
  scroll->SliceType = slScroll;
  EXPECT_EQ(FIND_PLANK_SCROLL(root), scroll);
  EXPECT_EQ(FIND_PLANK_SCROLL(scroll), scroll);
  EXPECT_EQ(FIND_PLANK_SCROLL(nullptr), nullptr);
  EXPECT_TRUE(sink.has(ErrorLevel::BugScreen, "FIND_PLANK_SCROLL: null slice ptr"));
}

TEST_F(Planks, SelectionScrollsIntoView) {
  Slice* scroll = NewSlice(root);
  scroll->SliceType = slScroll;
  scroll->Size = {40, 20};
  std::vector<Slice*> col;
  for (int i = 0; i < 5; i++) {
    Slice* p = plank({0, 0, 40, 10}, scroll);
    p->Pos.y = 10 * i;
  }
  for (Slice* p = scroll->FirstChild; p; p = p->NextSibling) col.push_back(p);
  state.cur = col[3];
  UPDATE_PLANK_SCROLLING(state);
  EXPECT_EQ(col[0]->Pos.y, -20);

  PlankState none;
  UPDATE_PLANK_SCROLLING(none);
  EXPECT_TRUE(sink.has(ErrorLevel::BugScreen, "UPDATE_PLANK_SCROLLING: null m slice ptr"));
}

TEST(MenuStates, InitAndCursorValidity) {
  reset_plank_hooks();
  PlankHooks h;
  h.count_visible_menu_items = [](const MenuDef*) { return 5; };
  static int sorted = 0, clamped = 0;
  h.sort_menu_items_keep_cursor = [](const MenuDef*, MenuState&) { sorted++; };
  h.menu_state_clamp_top = [](MenuState&) { clamped++; };
  set_plank_hooks(h);
  MenuState st;
  st.first = 3;
  init_menu_state_for_menu(st, nullptr);
  EXPECT_EQ(st.first, 0);
  EXPECT_EQ(st.last, 4);
  EXPECT_EQ(st.size, 17);
  EXPECT_EQ(sorted, 1);
  EXPECT_EQ(clamped, 1);

  h.menu_max_rows = [](const MenuDef*) { return 6; };
  set_plank_hooks(h);
  init_menu_state_for_menu(st, nullptr);
  EXPECT_EQ(st.size, 5);

  for (std::int32_t pt : {-1, 0, 4, 5}) {
    st.pt = pt;
    EXPECT_EQ(menu_state_cursor_valid(st), pt >= 0 && pt <= 4) << pt;
  }
  init_menu_state(st);
  EXPECT_EQ(st.active, -1);
  EXPECT_EQ(st.last, 0);
  EXPECT_EQ(st.size, 0);
  reset_plank_hooks();
}

}  // namespace
