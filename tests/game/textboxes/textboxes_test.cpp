// Text boxes on a game whose boxes each test writes, with the world's hooks
// installed and its slice tree built.
#include "game/textboxes/textboxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/messages.h"
#include "game/game_floor.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/state/tags.h"
#include "game/world_test_util.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "kit/limited_run.h"
#include "script/fibres.h"
#include "slices/slice.h"
#include "slices/slice_lookup.h"
#include "slices/slice_types.h"

namespace {

constexpr std::int32_t kAlways = -1;

// What the world's seams saw, in order.
std::vector<std::string> g_calls;

std::int32_t record_battle(std::int32_t formation) {
  g_calls.push_back("battle " + std::to_string(formation));
  return 1;
}
void record_enter_map(bool after_battle, bool) { g_calls.push_back(after_battle ? "map after battle" : "map"); }
void record_door(std::int32_t door, std::int32_t) { g_calls.push_back("door " + std::to_string(door)); }
void record_menu(std::int32_t menu) { g_calls.push_back("menu " + std::to_string(menu)); }

struct Boxes : ::testing::Test {
  void SetUp() override {
    gen()[39] = 20;
    gen()[35] = 3;
    gen()[37] = 10;  // formations
    gen()[80] = 10;  // menus
    SETBINSIZE(binSAY, 422);
    install_game_hooks();
    GameLoopHooks h = game_loop_hooks();
    h.battle = record_battle;
    h.enter_map = record_enter_map;
    h.use_door = record_door;
    h.open_menu = record_menu;
    set_game_loop_hooks(h);
    game_slice_tree_setup();
    edit_game_slices().TextBox->Size = XYPair{320, 200};
    g_calls.clear();
    clear_trigger_queue();
    world.sink.clear();
  }
  void TearDown() override {
    reset_textbox();
    clear_trigger_queue();
  }
  static TextBox lines(std::vector<std::string> text) {
    TextBox b;
    b.lines = std::move(text);
    b.shrink = -1;
    return b;
  }
  static void save(std::int32_t id, TextBox box) {
    box.lines.resize(8);
    SaveTextBox(box, id);
  }
  // The queued scripts as "id trigger at location".
  static std::vector<std::string> queued() {
    std::vector<std::string> v;
    for (int i = 0; i < queued_fibre_count(); ++i) {
      const ScriptFibre& f = queued_fibre(i);
      v.push_back(std::to_string(f.id) + " " + f.trigger_type + " at " + f.location);
    }
    return v;
  }
  static Slice* box_slice(std::int32_t code) {
    return textbox_state().sl ? LookupSlice(code, textbox_state().sl) : nullptr;
  }
  worldtest::WorldScope world;
};

TEST(TextboxHeight, SizesToTheLastNonBlankLineUnlessShrunk) {
  struct Case {
    std::vector<std::string> lines;
    std::int32_t shrink, height;
  };
  const std::vector<Case> cases = {
      {{"one"}, -1, 16},
      {{"one", "two"}, -1, 32},
      {{}, -1, 88},
      {{"  ", "", " \t"}, -1, 88},
      {{"a", "", "c"}, -1, 40},
      {{"1", "2", "3", "4", "5", "6", "7", "8"}, -1, 90},
      {{"one"}, 0, 88},
      {{"one"}, 5, 68},
  };
  for (const Case& c : cases) {
    TextBox box;
    box.lines = c.lines;
    box.shrink = c.shrink;
    EXPECT_EQ(textbox_height(box), c.height) << c.lines.size() << " lines, shrink " << c.shrink;
  }
}

TEST_F(Boxes, TheInsteadChainEndsOnItselfAScriptOrItsBound) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::int32_t, std::int32_t>> instead;  // box -> instead_box, condition always
    std::int32_t shown;                                          // -1 no box
    std::vector<std::string> scripts;
  };
  const std::vector<Case> cases = {
      {"to itself", {{3, 3}}, 3, {}},
      {"to another", {{3, 6}}, 6, {}},
      {"to 0", {{3, 0}}, 3, {}},
      {"to a script", {{3, 5}, {5, -7}}, -1, {"7 textbox instead at box 5"}},
      {"A to B to A", {{3, 4}, {4, 3}}, 3, {}},
  };
  for (const Case& c : cases) {
    for (std::int32_t id = 0; id <= 20; ++id) save(id, lines({"box " + std::to_string(id)}));
    for (const auto& [id, instead] : c.instead) {
      TextBox b = lines({"box " + std::to_string(id)});
      b.instead_condition = kAlways;
      b.instead_box = instead;
      save(id, b);
    }
    reset_textbox();
    clear_trigger_queue();
    textbox_state().speaker = 9;
    // A loop in the data must end the show, not hang it.
    const testkit::LimitedRun run = testkit::run_limited_checks([] { show_textbox(3); }, testkit::kHostileAddressSpace, 10);
    ASSERT_TRUE(run.passed()) << c.name << ": " << run.how;
    show_textbox(3);
    EXPECT_EQ(textbox_state().showing, c.shown >= 0) << c.name;
    if (c.shown >= 0) {
      EXPECT_EQ(textbox_state().id, c.shown) << c.name;
      EXPECT_EQ(textbox_state().box.lines[0], "box " + std::to_string(c.shown)) << c.name;
    } else {
      EXPECT_EQ(textbox_state().speaker, -1) << c.name;
    }
    EXPECT_EQ(queued(), c.scripts) << c.name;
    EXPECT_EQ(error_context, "") << c.name;
  }
}

TEST_F(Boxes, MoneyIsAddedWideAndClamped) {
  struct Case {
    std::int32_t before, change, after;
  };
  const std::vector<Case> cases = {
      {1999999990, 20, 2000000000},
      {5, -10, 0},
      {100, 250, 350},
      {2147483000, 1000, 2000000000},
      {-2147483000, -1000, 0},
  };
  for (const Case& c : cases) {
    TextBox b = lines({"pay"});
    b.money_condition = kAlways;
    b.money_change = c.change;
    save(2, b);
    play_state().money = c.before;
    show_textbox(2);
    advance_textbox();
    EXPECT_EQ(play_state().money, c.after) << c.before << " + " << c.change;
    EXPECT_FALSE(textbox_state().showing);
  }
}

TEST_F(Boxes, TheChoiceTagIsSetBeforeEveryOtherAction) {
  TextBox b = lines({"Pick one"});
  b.has_choices = -1;
  b.choice_text[0] = "No";
  b.choice_text[1] = "Yes";
  b.choice_tag[0] = -5;
  b.choice_tag[1] = 5;
  b.money_condition = 5;  // fires only once the choice has set tag 5
  b.money_change = 7;
  b.next_condition = 5;
  b.next_box = 4;
  save(3, b);
  save(4, lines({"After yes"}));
  for (std::int32_t pick : {0, 1}) {
    set_tag_or_onetime(5, pick == 0 ? kTagBySign : -kTagBySign);
    play_state().money = 0;
    show_textbox(3);
    ASSERT_NE(box_slice(lookup::textbox_choice_box), nullptr);
    textbox_state().choice_state.pt = pick;
    advance_textbox();
    EXPECT_EQ(check_tag_or_onetime(5, false), pick == 1);
    EXPECT_EQ(play_state().money, pick == 1 ? 7 : 0);
    EXPECT_EQ(textbox_state().showing, pick == 1);
    EXPECT_EQ(textbox_state().id, pick == 1 ? 4 : -1);
    reset_textbox();
  }
}

TEST_F(Boxes, TheNextBoxOrScriptFollows) {
  TextBox to_box = lines({"first"});
  to_box.next_condition = kAlways;
  to_box.next_box = 6;
  save(2, to_box);
  save(6, lines({"second"}));
  TextBox to_script = lines({"third"});
  to_script.next_condition = kAlways;
  to_script.next_box = -9;
  save(7, to_script);

  show_textbox(2);
  textbox_state().speaker = 4;
  advance_textbox();
  // Replaced, not closed: the speaker stays until the chain closes.
  EXPECT_EQ(textbox_state().id, 6);
  EXPECT_EQ(textbox_state().speaker, 4);
  EXPECT_EQ(GetTextSliceString(box_slice(lookup::textbox_text)), "second\n\n\n\n\n\n\n");

  show_textbox(7);
  advance_textbox();
  EXPECT_FALSE(textbox_state().showing);
  EXPECT_EQ(textbox_state().sl, nullptr);
  EXPECT_EQ(queued(), std::vector<std::string>{"9 textbox at box 7"});
}

TEST_F(Boxes, TheLastHeroIsNotRemoved) {
  party()[0].id = 0;
  TextBox b = lines({"Leave"});
  b.party_condition = kAlways;
  b.hero_join_leave = -1;  // hero 0 leaves
  save(2, b);
  show_textbox(2);
  advance_textbox();
  EXPECT_EQ(party()[0].id, 0);
  const std::vector<std::string> texts = world.sink.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Textbox 2: Couldn't remove hero ID 0 from party: only one hero left"),
            texts.end());
  EXPECT_EQ(error_context, "");
}

TEST_F(Boxes, WholeStateActionsWaitForTheTicksEndInOrder) {
  TextBox b = lines({"Fight, then go"});
  b.door_condition = kAlways;
  b.door = 3;
  b.battle_condition = kAlways;
  b.battle_formation = 2;
  b.savegame_condition = kAlways;
  b.load_slot = -3;
  save(2, b);
  show_textbox(2);
  advance_textbox();
  EXPECT_EQ(g_calls, std::vector<std::string>{});
  EXPECT_FALSE(play_state().quit_flag);
  ASSERT_TRUE(textbox_actions_pending());
  serve_textbox_actions();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"battle 2", "map after battle", "door 3"}));
  EXPECT_EQ(play_state().last_battle_result, 1);
  EXPECT_TRUE(play_state().quit_flag);
  EXPECT_GE(play_state().random_battle_countdown, 40);
  EXPECT_LE(play_state().random_battle_countdown, 159);
  EXPECT_FALSE(textbox_actions_pending());
}

TEST_F(Boxes, ShowingBuildsTheBoxAndItsChoices) {
  TextBox b = lines({"Line one", "Line two", "Line three"});
  b.box_row = 5;
  b.has_choices = -1;
  b.choice_text[0] = "No";
  b.choice_text[1] = "Maybe";
  b.menu_condition = kAlways;
  b.menu = 4;
  b.backdrop = 3;
  save(2, b);
  show_textbox(2);
  const TextboxState& t = textbox_state();
  EXPECT_TRUE(t.showing);
  EXPECT_FALSE(t.fully_shown);
  EXPECT_EQ(t.lines_shown, -1);
  EXPECT_EQ(t.choice_state.last, 1);
  EXPECT_EQ(t.choice_state.size, 2);
  EXPECT_EQ(gen()[58], 3);
  EXPECT_EQ(g_calls, std::vector<std::string>{"menu 4"});
  ASSERT_NE(t.sl, nullptr);
  EXPECT_EQ(t.sl->Parent, game_slices().TextBox);
  Slice* box = box_slice(lookup::textbox_box);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Pos, (XYPair{0, 24}));
  EXPECT_EQ(box->Size, (XYPair{312, 40}));
  Slice* choices = box_slice(lookup::textbox_choice_box);
  ASSERT_NE(choices, nullptr);
  EXPECT_EQ(choices->Size, (XYPair{50, 24}));
  EXPECT_EQ(choices->Pos.y, 24 + 40 + 12);
  EXPECT_EQ(GetTextSliceString(box_slice(lookup::textbox_choice1)), "Maybe");
  EXPECT_EQ(box_slice(lookup::textbox_portrait), nullptr);

  // Showing again replaces the tree; the game's tree takes a box still up.
  show_textbox(2);
  EXPECT_EQ(game_slices().TextBox->NumChildren, 1);
  free_game_slices();
  EXPECT_EQ(textbox_state().sl, nullptr);
  advance_textbox();
  EXPECT_EQ(gen()[58], 0);
}

}  // namespace
