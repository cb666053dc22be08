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
#include "game/menus/menu_screens.h"
#include "game/state/tags.h"
#include "game/world_test_util.h"
#include "graphics/input_fixture.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "graphics/pages/window.h"
#include "kit/limited_run.h"
#include "script/fibres.h"
#include "script/run_hooks.h"
#include "slices/slice.h"
#include "slices/slice_geometry.h"
#include "slices/slice_lookup.h"
#include "slices/slice_types.h"

namespace {

// A condition of -1 asks for tag 1 to be off, and that tag always reads as off, so the action runs
// every time.
constexpr std::int32_t kAlways = -1;

// What the world's seams saw, in order.
std::vector<std::string> g_calls;

// The returned 1 is the battle's result, which a later test expects to find in last_battle_result.
std::int32_t record_battle(std::int32_t formation) {
  g_calls.push_back("battle " + std::to_string(formation));
  return 1;
}
void record_enter_map(bool after_battle, bool) { g_calls.push_back(after_battle ? "map after battle" : "map"); }
void record_door(std::int32_t door, std::int32_t) { g_calls.push_back("door " + std::to_string(door)); }
void record_menu(std::int32_t menu) { g_calls.push_back("menu " + std::to_string(menu)); }
void record_shop(std::int32_t shop) { g_calls.push_back("shop " + std::to_string(shop)); }
void record_restore() { g_calls.push_back("restore"); }
// Whether the party can pay at the inn. A test sets it before the box is served.
bool g_pays = false;
bool record_inn(std::int32_t price) {
  g_calls.push_back("inn " + std::to_string(price));
  return g_pays;
}
void record_save(std::int32_t slot) { g_calls.push_back("save " + std::to_string(slot)); }
void record_delete(std::int32_t slot) { g_calls.push_back("delete " + std::to_string(slot)); }
// The seams number save slots from 0 while boxes number them from 1, so 1 and 2 here are slots 2
// and 3 in a box.
bool slot_2_or_3_used(std::int32_t slot) { return slot == 1 || slot == 2; }
// The slot the player picks in the save menu, already counted from 0, so it reaches save_game
// unchanged.
std::int32_t pick_slot_5() { return 5; }
std::int32_t g_load_answer = -1;
std::int32_t load_answer() { return g_load_answer; }
void record_getitem(std::int32_t item, std::int32_t n) {
  g_calls.push_back("get " + std::to_string(item) + " x" + std::to_string(n));
}
void record_delitem(std::int32_t item, std::int32_t n) {
  g_calls.push_back("take " + std::to_string(item) + " x" + std::to_string(n));
}

// Gives each test a built slice tree, with recorders in place of battles, maps, menus, shops and
// saving. What those would have done ends up as text in g_calls, so both the choice and the order
// of actions can be compared.
struct Boxes : ::testing::Test {
  void SetUp() override {
    gen()[39] = 20;
    gen()[35] = 3;
    gen()[37] = 10;  // formations
    gen()[80] = 10;  // menus
    gen()[82] = 20;  // items
    gen()[97] = 40;  // shops
    SETBINSIZE(binSAY, 422);
    install_game_hooks();
    // The installed loop hooks are copied after install_game_hooks and only some are replaced, so
    // the real ones, such as those for tags, stay in place.
    GameLoopHooks h = game_loop_hooks();
    h.battle = record_battle;
    h.enter_map = record_enter_map;
    h.use_door = record_door;
    h.open_menu = record_menu;
    h.load_menu = load_answer;
    set_game_loop_hooks(h);
    // Starts from an empty set, so the screens not named here have no function installed by this
    // fixture.
    MenuScreenHooks screens;
    screens.shop_menu = record_shop;
    screens.restore_party = record_restore;
    screens.pay_at_inn = record_inn;
    screens.save_game = record_save;
    screens.delete_save_slot = record_delete;
    screens.save_slot_used = slot_2_or_3_used;
    screens.save_menu = pick_slot_5;
    screens.getitem = record_getitem;
    screens.delitem = record_delitem;
    set_menu_screen_hooks(screens);
    // The order matters: the screen slice has to exist before it can be given a size, and the
    // game's tree is built under it afterwards.
    init_slices();
    ScreenSlice()->Size = XYPair{320, 200};
    game_slice_tree_setup();
    g_calls.clear();
    clear_trigger_queue();
    world.sink.clear();
  }
  // The text box goes first, because its slices hang in the tree that reset_slices_state takes
  // down at the end.
  void TearDown() override {
    reset_textbox();
    clear_trigger_queue();
    reset_menu_screen_hooks();
    reset_slices_state();
  }
  static TextBox lines(std::vector<std::string> text) {
    TextBox b;
    b.lines = std::move(text);
    // -1 lets the box size itself to its text. Tests that want a fixed height overwrite it.
    b.shrink = -1;
    return b;
  }
  static void save(std::int32_t id, TextBox box) {
    // A box is stored with eight lines, so shorter texts are filled up with blank ones.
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
    // With no box on screen there is no tree to search, so the answer is nullptr, the same as for
    // a part the box lacks.
    return textbox_state().sl ? LookupSlice(code, textbox_state().sl) : nullptr;
  }
  worldtest::WorldScope world;
};

// Blank lines at the end do not count, but one in the middle does: "a", "", "c" is as tall as
// three lines, 40. A box with nothing but blanks keeps the full height of 88. A shrink of 0 or
// more overrides the text and takes off 4 pixels a step, so 5 gives 88 - 20 = 68.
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

// A box may name another to be shown in its place, and that one may do the same. Box 0 and the box
// itself end the chain, and a negative number runs a script and shows no box. The pair 3 and 4
// would go round for ever without a bound, and has to settle on 3.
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
    // All boxes are written again for each case, which removes the links the previous case left.
    for (std::int32_t id = 0; id <= 20; ++id) save(id, lines({"box " + std::to_string(id)}));
    for (const auto& [id, instead] : c.instead) {
      TextBox b = lines({"box " + std::to_string(id)});
      b.instead_condition = kAlways;
      b.instead_box = instead;
      save(id, b);
    }
    reset_textbox();
    clear_trigger_queue();
    // Set to a visible number so that the case without a box can prove the speaker is put back to
    // -1.
    textbox_state().speaker = 9;
    // A loop in the data must end the show, not hang it.
    const testkit::LimitedRun run = testkit::run_limited_checks([] { show_textbox(3); }, testkit::kHostileAddressSpace, 10);
    // The guarded run has to pass before the same call is made directly below, where a loop would
    // hang the whole test program.
    ASSERT_TRUE(run.passed()) << c.name << ": " << run.how;
    show_textbox(3);
    EXPECT_EQ(textbox_state().showing, c.shown >= 0) << c.name;
    if (c.shown >= 0) {
      EXPECT_EQ(textbox_state().id, c.shown) << c.name;
      EXPECT_EQ(textbox_state().box.lines[0], "box " + std::to_string(c.shown)) << c.name;
    } else {
      // When a script takes the box's place there is nothing to show, but the state is still
      // cleaned up as if a box had closed.
      EXPECT_EQ(textbox_state().speaker, -1) << c.name;
    }
    EXPECT_EQ(queued(), c.scripts) << c.name;
    // Whatever context was set for messages while the chain was followed must be gone again, on
    // each way out.
    EXPECT_EQ(error_context, "") << c.name;
  }
}

TEST_F(Boxes, MoneyIsAddedWideAndClamped) {
  struct Case {
    std::int32_t before, change, after;
  };
  // A box keeps money between 0 and 2000000000, a narrower range than add_money. In the fourth
  // case the sum is 2147484000, past INT_MAX, so it has to be added in a wider type before it is
  // clamped. A negative total from a save is brought up to 0.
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
  // Choice 0 turns tag 5 off and choice 1 turns it on. The money and the next box below both
  // depend on that tag.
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
    // Moves the cursor directly in place of key presses. advance_textbox takes the choice from
    // here.
    textbox_state().choice_state.pt = pick;
    advance_textbox();
    EXPECT_EQ(check_tag_or_onetime(5, false), pick == 1);
    EXPECT_EQ(play_state().money, pick == 1 ? 7 : 0);
    EXPECT_EQ(textbox_state().showing, pick == 1);
    // Picking "Yes" leads on to box 4. "No" leaves the next box's condition false, so the box
    // closes and the id goes back to -1.
    EXPECT_EQ(textbox_state().id, pick == 1 ? 4 : -1);
    // Box 4 is still up after the second choice, so it is closed by hand to leave each pass a
    // clean state.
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
  // A negative next box is a script: -9 queues script 9 and the text box closes.
  to_script.next_box = -9;
  save(7, to_script);

  show_textbox(2);
  textbox_state().speaker = 4;
  advance_textbox();
  // Replaced, not closed: the speaker stays until the chain closes.
  EXPECT_EQ(textbox_state().id, 6);
  EXPECT_EQ(textbox_state().speaker, 4);
  // The text slice gets all eight lines joined by seven line breaks, so the blank ones still take
  // up their place.
  EXPECT_EQ(GetTextSliceString(box_slice(lookup::textbox_text)), "second\n\n\n\n\n\n\n");

  show_textbox(7);
  advance_textbox();
  EXPECT_FALSE(textbox_state().showing);
  // The pointer has to be cleared when the tree goes, since box_slice and other code test it to
  // see whether a box is up.
  EXPECT_EQ(textbox_state().sl, nullptr);
  EXPECT_EQ(queued(), std::vector<std::string>{"9 textbox at box 7"});
}

TEST_F(Boxes, TheLastHeroIsNotRemoved) {
  party()[0].id = 0;
  TextBox b = lines({"Leave"});
  b.party_condition = kAlways;
  // Heroes are given as id plus one with the sign for the direction, which leaves 0 free to mean
  // no change.
  b.hero_join_leave = -1;  // hero 0 leaves
  save(2, b);
  show_textbox(2);
  advance_textbox();
  EXPECT_EQ(party()[0].id, 0);
  const std::vector<std::string> texts = world.sink.texts();
  // The message is searched for among all the texts, so other reports along the way do not fail
  // the test.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Textbox 2: Couldn't remove hero ID 0 from party: only one hero left"),
            texts.end());
  EXPECT_EQ(error_context, "");
}

// Heroes 0 and 1 in slots 0 and 1, hero 2 in reserve slot 5.
TEST_F(Boxes, SwapsAndLocksFindTheirHeroesFromTheirEnds) {
  struct Case {
    const char* name;
    // Again id plus one. A swap of 3 brings hero 2 into the active party and -2 sends hero 1 to
    // the reserve. For locks, -2 locks hero 1 and 2 unlocks it.
    std::int32_t swap, lock;
    std::vector<std::pair<std::int32_t, std::int32_t>> slots;  // slot, hero id
    bool hero1_locked;
  };
  const std::vector<Case> cases = {
      {"reserve hero joins", 3, 0, {{0, 0}, {1, 1}, {2, 2}, {5, -1}}, false},
      {"active hero leaves to the last reserve slot", -2, 0, {{0, 0}, {1, -1}, {40, 1}, {5, 2}}, false},
      {"lock", 0, -2, {{1, 1}}, true},
      {"unlock", 0, 2, {{1, 1}}, false},
  };
  for (const Case& c : cases) {
    // Every slot is reset, because the previous case has moved heroes about.
    for (std::int32_t slot = 0; slot <= kLastPartySlot; ++slot) party()[slot] = HeroState{};
    party()[0].id = 0;
    party()[1].id = 1;
    party()[5].id = 2;
    // The unlock case starts with the hero locked; otherwise its result would be the same as no
    // action.
    party()[1].locked = c.lock > 0 ? -1 : 0;
    TextBox b = lines({c.name});
    b.party_condition = kAlways;
    b.hero_swap = c.swap;
    b.hero_lock = c.lock;
    save(2, b);
    show_textbox(2);
    advance_textbox();
    for (const auto& [slot, id] : c.slots) EXPECT_EQ(party()[slot].id, id) << c.name << " slot " << slot;
    // Sending hero 1 to the reserve moves it to slot 40, so its lock is looked up there.
    const std::int32_t at = c.swap == -2 ? 40 : 1;
    EXPECT_EQ(party()[at].locked != 0, c.hero1_locked) << c.name;
  }
  // The last active hero sent to the reserve: the first hero found comes
  // back into the active party.
  for (std::int32_t slot = 0; slot <= kLastPartySlot; ++slot) party()[slot] = HeroState{};
  party()[0].id = 0;
  party()[5].id = 2;
  TextBox b = lines({"alone"});
  b.party_condition = kAlways;
  // Hero 0 goes to slot 40, which would leave the active party empty. Hero 2 is the first one
  // found in the reserve and is moved from slot 5 to slot 0.
  b.hero_swap = -1;
  save(2, b);
  show_textbox(2);
  advance_textbox();
  EXPECT_EQ(party()[0].id, 2);
  EXPECT_EQ(party()[40].id, 0);
}

TEST_F(Boxes, WholeStateActionsWaitForTheTicksEndInOrder) {
  // Every kind of action is set on one box, so that the order among them can be seen. Only the
  // item change happens inside advance_textbox. The rest replace or reload the game's state, so
  // they are kept until serve_textbox_actions runs.
  TextBox b = lines({"Fight, then go"});
  b.door_condition = kAlways;
  b.door = 3;
  b.battle_condition = kAlways;
  b.battle_formation = 2;
  b.savegame_condition = kAlways;
  b.save_slot = 4;
  // -3 asks to quit the game, not to load.
  b.load_slot = -3;
  b.shop_condition = kAlways;
  b.shop_or_inn = 3;
  b.item_condition = kAlways;
  b.item_change = 6;
  save(2, b);
  show_textbox(2);
  advance_textbox();
  // The item is given at once, through the inventory's seam.
  EXPECT_EQ(g_calls, std::vector<std::string>{"get 5 x1"});
  g_calls.clear();
  // Closing the box alone must not quit yet. The flag comes up only when the pending actions are
  // served, after the save.
  EXPECT_FALSE(play_state().quit_flag);
  ASSERT_TRUE(textbox_actions_pending());
  serve_textbox_actions();
  // The battle comes first and the map is entered again after it. The shop and the save follow,
  // and the door is last. Slot and shop numbers have gone down by one: save slot 4 is 3 here and
  // shop 3 is 2.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"battle 2", "map after battle", "shop 2", "save 3", "door 3"}));
  EXPECT_EQ(play_state().last_battle_result, 1);
  EXPECT_TRUE(play_state().quit_flag);
  // The countdown is drawn at random, so only its range, 40 to 159, can be checked.
  EXPECT_GE(play_state().random_battle_countdown, 40);
  EXPECT_LE(play_state().random_battle_countdown, 159);
  // Serving uses the actions up. Left pending, they would run again on the next tick.
  EXPECT_FALSE(textbox_actions_pending());
}

TEST_F(Boxes, ShopsInnsSlotsAndItemsGoThroughTheScreensSeams) {
  struct Case {
    const char* name;
    // 99 stands for no shop action at all. 0 cannot, since it already means a free inn. Positive
    // numbers are shops counted from 1, and negative ones are inns with that price.
    std::int32_t shop = 99, erase = 0, save = 0, load = 0, item = 0;
    bool pays = false;
    std::int32_t load_answer = -1;
    std::vector<std::string> calls;
    // Counted from 1 with 0 for none, unlike the slot that load_menu returns: an answer of 4
    // becomes request 5, and -1, a cancelled menu, becomes 0.
    std::int32_t load_request = 0;
    bool quits = false;
  };
  // For erasing, saving and loading, -1 means the slot last saved to, here 2, which the seams see
  // as 1. -2 opens a menu when saving or loading. Erasing or loading slot 4 does nothing, because
  // only slots 2 and 3 are in use. An inn restores the party only after payment.
  const std::vector<Case> cases = {
      {.name = "shop", .shop = 1, .calls = {"shop 0"}},
      {.name = "free inn", .shop = 0, .calls = {"restore"}},
      {.name = "inn paid", .shop = -30, .pays = true, .calls = {"inn 30", "restore"}},
      {.name = "inn refused", .shop = -30, .calls = {"inn 30"}},
      {.name = "take an item", .item = -3, .calls = {"take 2 x1"}},
      {.name = "erase the last", .erase = -1, .calls = {"delete 1"}},
      {.name = "erase slot 3", .erase = 3, .calls = {"delete 2"}},
      {.name = "erase an empty slot", .erase = 4, .calls = {}},
      {.name = "save picked", .save = -2, .calls = {"save 5"}},
      {.name = "save the last", .save = -1, .calls = {"save 1"}},
      {.name = "save slot 7", .save = 7, .calls = {"save 6"}},
      {.name = "load picked", .load = -2, .load_answer = 4, .calls = {}, .load_request = 5},
      {.name = "load cancelled", .load = -2, .load_answer = -1, .calls = {}, .load_request = 0},
      {.name = "load the last", .load = -1, .calls = {}, .load_request = 2},
      {.name = "load slot 3", .load = 3, .calls = {}, .load_request = 3},
      {.name = "load an empty slot", .load = 4, .calls = {}, .load_request = 0},
      {.name = "save then quit", .save = 2, .load = -3, .calls = {"save 1"}, .quits = true},
  };
  for (const Case& c : cases) {
    TextBox b = lines({c.name});
    // Turns the marker 99 back into a box without a shop, its condition 0 being false by default.
    b.shop_condition = c.shop == 99 ? 0 : kAlways;
    b.shop_or_inn = c.shop == 99 ? 0 : c.shop;
    b.savegame_condition = kAlways;
    b.erase_slot = c.erase;
    b.save_slot = c.save;
    b.load_slot = c.load;
    b.item_condition = kAlways;
    b.item_change = c.item;
    save(2, b);
    // A fresh state keeps one case's quit flag or load request out of the next. The last save slot
    // has to be set after it.
    play_state() = PlayState{};
    play_state().last_save_slot = 2;
    g_pays = c.pays;
    g_load_answer = c.load_answer;
    show_textbox(2);
    // Cleared after the box is shown, so only what advancing and serving do is recorded.
    g_calls.clear();
    advance_textbox();
    serve_textbox_actions();
    EXPECT_EQ(g_calls, c.calls) << c.name;
    EXPECT_EQ(play_state().load_request.slot, c.load_request) << c.name;
    EXPECT_EQ(play_state().quit_flag, c.quits) << c.name;
  }
}

// Box 2's text has the key "tb2" and its second choice "tb2c1". There is no entry for the first
// choice, which therefore keeps its own text, "No".
std::string translate(const std::string& key) {
  if (key == "tb2") return "Bonjour, voyageur";
  if (key == "tb2c1") return "Oui";
  return "";
}

TEST_F(Boxes, ATranslatedBoxResizesWhenItsSizeFittedItsText) {
  MenuScreenHooks screens = menu_screen_hooks();
  screens.translation = translate;
  set_menu_screen_hooks(screens);
  struct Case {
    std::vector<std::string> text;
    std::int32_t shrink, row;
    std::int32_t shown_shrink, shown_row;
  };
  // A box at a given row starts 4 + 4 * row pixels down. This is the lowest row at which a
  // one-line box, 16 high, still ends on the screen; on a screen 200 high it is 45.
  const std::int32_t lowest_for_16 = (get_resolution().y - 16 - 4) / 4;
  ASSERT_LT(lowest_for_16, 50);
  // The seven-line box is taken as fitted to its text, so the one-line translation makes it size
  // itself, and row 50 is pulled up to keep it on screen. The one-line box at full height was
  // chosen that way, so its size stays. The last one sizes itself already and has nothing to
  // change.
  for (const Case& c : std::vector<Case>{{{"1", "2", "3", "4", "5", "6", "7"}, 0, 50, -1, lowest_for_16},
                                         {{"one"}, 0, 2, 0, 2},
                                         {{"one"}, -1, 1, -1, 1}}) {
    TextBox b = lines(c.text);
    b.shrink = c.shrink;
    b.box_row = c.row;
    b.has_choices = -1;
    b.choice_text[0] = "No";
    b.choice_text[1] = "Yes";
    save(2, b);
    show_textbox(2);
    const TextBox& shown = textbox_state().box;
    EXPECT_EQ(shown.lines[0], "Bonjour, voyageur") << c.text.size();
    // The translation replaces the whole text, not just its first line, so nothing of the old
    // second line may remain.
    EXPECT_EQ(shown.lines[1], "") << c.text.size();
    EXPECT_EQ(shown.shrink, c.shown_shrink) << c.text.size();
    EXPECT_EQ(shown.box_row, c.shown_row) << c.text.size();
    EXPECT_EQ(shown.choice_text[0], "No");
    EXPECT_EQ(shown.choice_text[1], "Oui");
  }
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
  // The scripts' waits ask the same question.
  EXPECT_TRUE(script_run_hooks().textbox_showing());
  EXPECT_FALSE(t.fully_shown);
  // Just after showing, not one line has appeared yet. The lines come up over the following ticks.
  EXPECT_EQ(t.lines_shown, -1);
  EXPECT_EQ(t.choice_state.last, 1);
  EXPECT_EQ(t.choice_state.size, 2);
  // The box's backdrop is placed in general word 58, which goes back to 0 when the box closes.
  EXPECT_EQ(gen()[58], 3);
  // The menu opens as soon as the box is shown, unlike the actions that wait until the box is
  // advanced.
  EXPECT_EQ(g_calls, std::vector<std::string>{"menu 4"});
  ASSERT_NE(t.sl, nullptr);
  EXPECT_EQ(t.sl->Parent, game_slices().TextBox);
  Slice* box = box_slice(lookup::textbox_box);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Pos, (XYPair{0, 24}));
  // Three lines give a height of 40, the same as textbox_height, and the width is fixed at 312.
  EXPECT_EQ(box->Size, (XYPair{312, 40}));
  Slice* choices = box_slice(lookup::textbox_choice_box);
  ASSERT_NE(choices, nullptr);
  EXPECT_EQ(choices->Size, (XYPair{50, 24}));
  // The box starts at 24 and is 40 high, and the choices come 12 below its end, at 76.
  EXPECT_EQ(choices->Pos.y, 24 + 40 + 12);
  EXPECT_EQ(GetTextSliceString(box_slice(lookup::textbox_choice1)), "Maybe");
  EXPECT_EQ(box_slice(lookup::textbox_portrait), nullptr);

  // Showing again replaces the tree; the game's tree takes a box still up.
  show_textbox(2);
  EXPECT_EQ(game_slices().TextBox->NumChildren, 1);
  // The box's slices belong to the game's tree and go with it. The state's pointer must be cleared
  // at that moment, or the next access would use freed slices.
  free_game_slices();
  EXPECT_EQ(textbox_state().sl, nullptr);
  // Closing has to work even though the box's slices are already gone.
  advance_textbox();
  EXPECT_EQ(gen()[58], 0);
  EXPECT_FALSE(script_run_hooks().textbox_showing());
}

// A box shown before the screen was ever drawn, as the new game's first
// box is: the layers have not taken the screen's size yet, and the box and
// its choices still sit at the screen's centre, the choices below the box
// unless that would leave them too near the bottom.
TEST_F(Boxes, ABoxShownBeforeAnyDrawIsCentredOnTheScreen) {
  // Different from the 320 by 200 set by the fixture, so a position worked out from the old size
  // would be wrong.
  ScreenSlice()->Size = XYPair{400, 240};
  struct Case {
    std::int32_t row, lines;
    bool choices;
    std::int32_t box_y, choices_y;
  };
  // Row 50 puts the box at 4 + 200 = 204. It is 16 high, so choices below it would start at 232 on
  // a screen of 240. They go to 32 near the top instead.
  const Case cases[] = {
      {0, 3, false, 4, 0},
      {5, 3, true, 24, 24 + 40 + 12},
      {50, 1, true, 204, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row));
    // The tree is built anew each time, so that its layers are again without the screen's size
    // when the box is shown.
    game_slice_tree_setup();
    TextBox b = lines(std::vector<std::string>(std::size_t(c.lines), "Line"));
    b.box_row = c.row;
    b.has_choices = c.choices ? -1 : 0;
    b.choice_text[0] = "No";
    b.choice_text[1] = "Maybe";
    save(2, b);
    show_textbox(2);
    ASSERT_NE(textbox_state().sl, nullptr);
    // Positions on screen are worked out only when the tree is refreshed, so this has to come
    // before they are read.
    RefreshSliceTree(textbox_state().sl);
    EXPECT_EQ(textbox_state().sl->Size, (XYPair{400, 240}));
    Slice* box = box_slice(lookup::textbox_box);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ScreenPos, (XYPair{(400 - 312) / 2, c.box_y}));
    Slice* choices = box_slice(lookup::textbox_choice_box);
    ASSERT_EQ(choices != nullptr, c.choices);
    if (choices) {
      EXPECT_EQ(choices->ScreenPos, (XYPair{(400 - 50) / 2, c.choices_y}));
    }
  }
}

// The Use key through the tick's slot, on the scripted input devices.
class BoxKeys : public fakeinput::InputTest {
 protected:
  void SetUp() override {
    // The base class sets up the input devices first, and TearDown undoes the two parts in the
    // opposite order.
    InputTest::SetUp();
    gen()[39] = 5;
    SETBINSIZE(binSAY, 422);
    install_game_hooks();
    TextBox box;
    box.lines = {"Press Use"};
    SaveTextBox(box, 1);
  }
  void TearDown() override {
    reset_game_floor_state();
    InputTest::TearDown();
  }
  worldtest::WorldScope world;
};

TEST_F(BoxKeys, UseAdvancesOnlyOnceEveryLineIsShown) {
  constexpr std::int32_t kScEnter = 28;
  show_textbox(1);
  // The tap needs a tick before the keyboard state shows it as a new press. Only then can the hook
  // see it, and here it must ignore it because the lines are still appearing.
  tap(kScEnter);
  tick();
  game_loop_hooks().textbox_advance_input();
  EXPECT_TRUE(textbox_state().showing);
  textbox_state().fully_shown = true;
  // This tick has no tap. The earlier press is spent and must not be saved up for the moment when
  // the text is complete.
  tick();
  game_loop_hooks().textbox_advance_input();
  EXPECT_TRUE(textbox_state().showing) << "no new press";
  tap(kScEnter);
  tick();
  game_loop_hooks().textbox_advance_input();
  EXPECT_FALSE(textbox_state().showing);
}

}  // namespace
