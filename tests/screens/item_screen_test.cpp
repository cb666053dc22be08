// The item screen over a small game of six items, 0 Sword (weapon), 1 Herb
// (an outside-battle attack, used up), 2 Mail (armour), 3 Tome (teaches a
// spell, used up), 4 Key (undroppable), 5 Gem (nothing), and an inventory
// of twelve slots, stepped tick by tick with the input set by the test.
#include "screens/item_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/menus/menu_screens.h"
#include "game/state/audio.h"
#include "game/state/inventory.h"
#include "game/world_test_util.h"
#include "gamedata/gamedata_test_util.h"
#include "gamedata/items.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "graphics/sprites/spritefiles.h"
#include "menus/nav_fixture.h"
#include "screens/item_screen_codes.h"
#include "screens/item_screen_sort.h"
#include "screens/screens_floor.h"
#include "slices/slice.h"
#include "slices/slice_collections.h"
#include "slices/slice_types.h"

namespace {

// A word takes two bytes in the file, so a record is the 480 bytes given to SETBINSIZE; word 239,
// set for Sword and Mail, is its last.
constexpr int kItemWords = 240;
// Each value is the item's record number in t.itm, and sort mode 3 orders by it, so changing the
// order here changes expected results.
enum Item { kSword, kHerb, kMail, kTome, kKey, kGem };
constexpr int kEnter = 28, kEsc = 1;
// SetUp stores these in general words 173 to 175. The recorder hears one less, so a logged 21 is
// the cancel sound and not kAccept; the expectations subtract 1 for that.
constexpr int kAccept = 21, kCancelSfx = 22, kCursor = 23;

std::vector<int> g_sounds;
int g_uses = 0;
int g_box = 0;

// The audio hook hears effect numbers less one.
// Uses one of the slot's items, as the target picker would on a hero.
bool fake_use(std::int32_t slot, std::int32_t& box, bool& emptied) {
  ++g_uses;
  box = g_box;
  // The item is taken off first, so that the caption rebuilt on the next line shows the new count.
  emptied = remove_one_item(slot);
  update_inventory_caption(slot);
  return true;
}

class ItemScreenTest : public navtest::NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    start_modal_screen();
    gen()[82] = 5;
    // The number of the last slot: slots run from 0 to 11, each with a plank.
    gen()[85] = 11;
    gen()[173] = kAccept;
    gen()[174] = kCancelSfx;
    gen()[175] = kCursor;
    gen()[193] = 99;
    gen()[227] = 0;
    std::vector<int> items(std::size_t(6 * kItemWords), 0);
    auto name = [&](int id, const std::string& text) {
      // Word 0 of a record is the name's length, and the letters follow one per word. Mail, record
      // 2, thus starts at word 480 with a 4 and has its M in word 481.
      items[std::size_t(id * kItemWords)] = int(text.size());
      for (std::size_t i = 0; i < text.size(); ++i) items[std::size_t(id * kItemWords) + 1 + i] = text[i];
    };
    auto word = [&](int id, int w, int value) { items[std::size_t(id * kItemWords + w)] = value; };
    name(kSword, "Sword");
    word(kSword, 239, 1);
    name(kHerb, "Herb");
    word(kHerb, 51, 6);
    word(kHerb, 73, 1);
    name(kMail, "Mail");
    word(kMail, 239, 2);
    name(kTome, "Tome");
    word(kTome, 50, 6);
    word(kTome, 73, 1);
    name(kKey, "Key");
    // Herb and Tome carry 1 in this word and are used up; with Key's 2 the trash button leaves the
    // item in its slot.
    word(kKey, 73, 2);
    name(kGem, "Gem");
    SETBINSIZE(binITM, kItemWords * 2);
    // A failed ASSERT ends SetUp here: the test body is then skipped, but TearDown still runs.
    ASSERT_TRUE(testkit::write_file(world.file("t.itm"), gdtest::words(items)));
    // The screen's collections are looked for in the game's own folder,
    // this test's.
    GameFileHooks files = game_file_hooks();
    files.working_dir = [] { return game_session().working_folder; };
    set_game_file_hooks(files);
    clear_inventory(inventory());
    g_sounds.clear();
    g_uses = 0;
    g_box = 0;
    GameAudioHooks audio = game_audio_hooks();
    audio.stop_sfx = [](std::int32_t effect) { g_sounds.push_back(effect); };
    set_game_audio_hooks(audio);
    // A copy of the current hooks with one member changed, so the others stay as they were.
    // install_screens_hooks below has to leave fake_use in place, because the tests count its
    // calls.
    MenuScreenHooks screens = menu_screen_hooks();
    screens.use_inventory_item = fake_use;
    set_menu_screen_hooks(screens);
    install_screens_hooks();
  }
  void TearDown() override {
    reset_screens_floor_state();
    reset_menu_screen_hooks();
    reset_game_file_hooks();
    NavTest::TearDown();
  }
  // Slots from 0 on: an item and its count, or -1 for an empty slot.
  static void fill(std::vector<std::pair<int, int>> slots) {
    // Slots past the list keep what they hold, so a test that fills twice clears the inventory in
    // between. The caption is stored text that doesn't follow the fields, hence the update for
    // each slot.
    for (int i = 0; i < int(slots.size()); ++i) {
      InventorySlot& s = inventory()[i];
      s.used = slots[std::size_t(i)].first >= 0;
      s.id = slots[std::size_t(i)].first;
      s.num = slots[std::size_t(i)].second;
      update_inventory_caption(i);
    }
  }
  static std::vector<int> ids(int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(inventory()[i].used ? inventory()[i].id : -1);
    return out;
  }
  static Slice* plank(ItemScreenState& s, int slot) {
    // Extra 0 carries the slot number. The search starts at the item list, which leaves out the
    // buttons with their -1.
    return FIND_PLANK_BY_EXTRA(s.planks, 0, slot, LookupSlice(lookup::item_itemlist, s.planks.m));
  }
  static Slice* button(ItemScreenState& s, int code) { return LookupSlice(code, s.planks.m); }
  // Use on a plank, and the tick's rebuild.
  void use_on(ItemScreenState& s, Slice* target) {
    // The cursor is put straight on the target, with no arrow keys. On an inventory plank, what
    // Enter does depends on s.held: with nothing held it picks the plank up, with this one held it
    // uses the item, with another held it exchanges the two.
    s.planks.cur = target;
    keys({kEnter});
    item_screen_tick(s);
  }
  static int text_colour(Slice* plank) {
    // Takes the first text in the plank's own subtree. The colours expected by the tests are
    // negative, so the 0 for "no text" can't pass for one.
    for (Slice* sl = plank; sl; sl = NextSliceInTree(sl, plank))
      if (sl->SliceType == slText) return GetTextSliceData(sl)->col;
    return 0;
  }
  bool logged(const std::string& text) const {
    for (const std::string& t : world.sink.texts())
      if (t == text) return true;
    return false;
  }
  worldtest::WorldScope world;
};

TEST_F(ItemScreenTest, SortKeysAndUseKinds) {
  struct Case {
    // A smaller key sorts first: mode 0 gives Herb 11, Tome 31, Sword 42, Mail 43, Key 50, Gem 52.
    // The use kind takes no mode, so Herb's is 2 in all its rows.
    int item, mode, key, kind;
  } cases[] = {
      {kHerb, 0, 11, 2}, {kTome, 0, 31, 2}, {kSword, 0, 42, 0}, {kMail, 0, 43, 0}, {kKey, 0, 50, 0},
      {kGem, 0, 52, 0},  {kHerb, 1, 1, 2},  {kKey, 1, 3, 0},    {kTome, 1, 1, 2},  {kHerb, 5, 0, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(item_sort_key(c.item, c.mode), c.key) << c.item << " mode " << c.mode;
    EXPECT_EQ(item_use_kind(c.item), c.kind) << c.item;
  }
}

TEST_F(ItemScreenTest, SortingCompactsThenOrdersByTheMode) {
  // Empty slots go to the end even where no order applies: mode 7 turns Key, empty, Herb, Sword
  // into Key, Herb, Sword, empty, and sounds kAccept because something moved. When nothing has to
  // move, as with the keys 11, 42, 50 of the last case, kCancelSfx sounds instead.
  struct Case {
    const char* what;
    int mode;
    std::vector<std::pair<int, int>> slots;
    std::vector<int> after;
    int sound;
  } cases[] = {
      {"mode 0 by class and use", 0, {{kKey, 1}, {-1, 0}, {kMail, 1}, {kSword, 1}, {kTome, 2}, {kHerb, 3}},
       {kHerb, kTome, kSword, kMail, kKey, -1}, kAccept},
      {"mode 1: both places first", 1, {{kKey, 1}, {kSword, 1}, {kHerb, 2}}, {kHerb, kKey, kSword}, kAccept},
      {"mode 2 by caption", 2, {{kTome, 1}, {kHerb, 1}, {kHerb, 2}, {kGem, 1}}, {kGem, kHerb, kHerb, kTome}, kAccept},
      {"mode 3 by number", 3, {{kGem, 1}, {-1, 0}, {kMail, 1}, {kGem, 2}}, {kMail, kGem, kGem, -1}, kAccept},
      {"mode 7 only compacts", 7, {{kKey, 1}, {-1, 0}, {kHerb, 1}, {kSword, 1}}, {kKey, kHerb, kSword, -1}, kAccept},
      {"sorted and compact already", 0, {{kHerb, 1}, {kSword, 1}, {kKey, 1}}, {kHerb, kSword, kKey, -1}, kCancelSfx},
  };
  for (const Case& c : cases) {
    clear_inventory(inventory());
    fill(c.slots);
    gen()[190] = c.mode;
    g_sounds.clear();
    sort_inventory();
    EXPECT_EQ(ids(int(c.after.size())), c.after) << c.what;
    EXPECT_EQ(g_sounds, std::vector<int>{c.sound - 1}) << c.what;
  }
  // Stacks move whole: mode 3 kept the two Gems in their old order.
  clear_inventory(inventory());
  fill({{kGem, 4}, {kMail, 1}, {kGem, 9}});
  gen()[190] = 3;
  sort_inventory();
  EXPECT_EQ(inventory()[1].num, 4);
  EXPECT_EQ(inventory()[2].num, 9);
  // A caption is eleven characters: the name padded to 8, the character 1, and the count in two
  // columns. The blank before the 9 also ends the hex escape, which would otherwise take the 9 as
  // a further digit.
  EXPECT_EQ(inventory()[2].text, "Gem     \x01 9");
}

TEST_F(ItemScreenTest, TwelveSlotsGiveTwelvePlanksAndThreeButtons) {
  fill({{kHerb, 3}});
  ItemScreenState s;
  item_screen_open(s);
  ASSERT_TRUE(s.planks.m);
  // Twelve slots and three buttons; empty slots have planks too, since only slot 0 is filled.
  EXPECT_EQ(FIND_ALL_PLANKS(s.planks, s.planks.m).size(), 15u);
  for (int code : {lookup::item_exitbutton, lookup::item_sortbutton, lookup::item_trashbutton})
    EXPECT_EQ(button(s, code)->Extra[0], -1);
  EXPECT_EQ(plank(s, 11)->Extra[0], 11);
}

TEST_F(ItemScreenTest, EachPlankTakesTheLookOfItsItemCursorAndHold) {
  fill({{kHerb, 3}, {-1, 0}, {kSword, 1}, {kKey, 1}});
  ItemScreenState s;
  item_screen_open(s);
  struct Case {
    Slice* plank;
    // Looks come in pairs, the odd one for the cursor: 0 and 1 for buttons and usable items, 2 and
    // 3 for empty slots and items without a use, 4 and 5 for Key. A held look is 6 plus half the
    // free one, so Key goes 4, 5, 8. The -1 skips that check for a button.
    int free, under_cursor, picked;
  } cases[] = {
      {button(s, lookup::item_sortbutton), 0, 1, -1},
      {plank(s, 0), 0, 1, 6},
      {plank(s, 1), 2, 3, 7},
      {plank(s, 2), 2, 3, 7},
      {plank(s, 3), 4, 5, 8},
  };
  for (const Case& c : cases) {
    s.planks.cur = SliceRef();
    s.held = SliceRef();
    EXPECT_EQ(item_plank_state(s, c.plank), c.free) << c.plank->Extra[0];
    s.planks.cur = c.plank;
    EXPECT_EQ(item_plank_state(s, c.plank), c.under_cursor) << c.plank->Extra[0];
    if (c.picked < 0) continue;
    // The cursor is still on this plank, so the held look has to win over the cursor's.
    s.held = c.plank;
    EXPECT_EQ(item_plank_state(s, c.plank), c.picked) << c.plank->Extra[0];
  }
  // The colours of each look.
  const int text[9] = {-25, -29, -26, -31, -27, -33, -22, -23, -24};
  for (int look = 0; look <= 8; ++look) {
    Slice* rect = NewSliceByType(slRectangle, nullptr, 0);
    Slice* label = NewSliceByType(slText, nullptr, 0);
    item_plank_look(rect, look);
    item_plank_look(label, look);
    EXPECT_EQ(GetTextSliceData(label)->col, text[look]) << look;
    // The rectangle behind the text shows under the cursor (odd looks) and while held (6 to 8), in
    // a colour for each; looks 0, 2 and 4 hide it.
    const bool shown = look % 2 == 1 || look >= 6;
    EXPECT_EQ(rect->Visible != 0, shown) << look;
    if (shown) {
      EXPECT_EQ(GetRectangleSliceData(rect)->bgcol, look >= 6 ? -37 : -35) << look;
    }
    DeleteSlice(rect);
    DeleteSlice(label);
  }
  // A plank standing for no slot of the inventory reads as an empty one.
  Slice* stray = plank(s, 2);
  // 600 is far past the last slot, 11. With cursor and hold cleared below, the plank gets look 2,
  // whose text colour is -26.
  stray->Extra[0] = 600;
  s.planks.cur = SliceRef();
  s.held = SliceRef();
  world.sink.clear();
  update_item_plank(s, stray);
  EXPECT_EQ(text_colour(stray), -26);
  EXPECT_TRUE(logged("update_item_plank: out of bounds slot 600"));
}

TEST_F(ItemScreenTest, UseOnItsOwnPlankUsesOnAnotherExchanges) {
  fill({{kHerb, 2}, {-1, 0}, {kSword, 1}});
  ItemScreenState s;
  item_screen_open(s);
  use_on(s, plank(s, 0));
  // -22 is the text of look 6, a usable item being held.
  EXPECT_EQ(text_colour(plank(s, 0)), -22);
  use_on(s, plank(s, 2));
  EXPECT_EQ(ids(3), (std::vector<int>{kSword, -1, kHerb}));
  EXPECT_EQ(g_uses, 0);
  // Into an empty slot, and back onto its own plank: used, then offered
  // again on the next tick until the stack is gone.
  use_on(s, plank(s, 2));
  use_on(s, plank(s, 1));
  EXPECT_EQ(ids(3), (std::vector<int>{kSword, kHerb, -1}));
  use_on(s, plank(s, 1));
  use_on(s, plank(s, 1));
  EXPECT_EQ(g_uses, 1);
  // One Herb of two is left, so the offer stands: the next tick uses it with no key pressed and
  // takes the stack from 1 to 0.
  EXPECT_TRUE(s.use_again);
  s.planks.cur = plank(s, 1);
  keys({});
  item_screen_tick(s);
  EXPECT_EQ(g_uses, 2);
  EXPECT_FALSE(inventory()[1].used);
  // -31 belongs to look 3, an empty slot under the cursor, so the plank already follows the
  // emptied slot.
  EXPECT_EQ(text_colour(plank(s, 1)), -31);
  keys({});
  item_screen_tick(s);
  EXPECT_EQ(g_uses, 2) << "an emptied slot is not used again";
  EXPECT_FALSE(s.use_again);
}

TEST_F(ItemScreenTest, TheTrashButtonKeepsUndroppableItems) {
  fill({{kKey, 1}, {kHerb, 2}});
  ItemScreenState s;
  item_screen_open(s);
  use_on(s, plank(s, 0));
  g_sounds.clear();
  use_on(s, button(s, lookup::item_trashbutton));
  EXPECT_EQ(ids(2), (std::vector<int>{kKey, kHerb}));
  EXPECT_FALSE(s.held) << "put down by the rebuild";
  // A refusal makes no sound, neither accept nor cancel.
  EXPECT_EQ(g_sounds, std::vector<int>{});
  use_on(s, plank(s, 1));
  use_on(s, button(s, lookup::item_trashbutton));
  EXPECT_EQ(ids(2), (std::vector<int>{kKey, -1}));
  EXPECT_EQ(inventory()[1].text, std::string(11, ' '));
  EXPECT_EQ(g_sounds, std::vector<int>{kAccept - 1});
}

TEST_F(ItemScreenTest, TheScreenTexts) {
  fill({{kKey, 1}, {kHerb, 2}});
  Slice* trash = NewSliceByType(slContainer, nullptr, lookup::item_trashbutton);
  trash->Extra[0] = -1;
  Slice* herb = NewSliceByType(slContainer, nullptr, lookup::plank_holder);
  herb->Extra[0] = 1;
  struct Case {
    const char* code;
    Slice* slice;
    // selected is the held slot, -1 for none: 1 is Herb, 0 is Key, 5 is empty. On the trash button
    // DESC answers from that slot, the button's own Extra 0 being -1.
    int selected, count_mode;
    const char* text;
  } cases[] = {
      {"EXIT", nullptr, -1, 0, "DONE"},
      {"SORT", nullptr, -1, 0, "AUTOSORT"},
      {"TRASH", nullptr, -1, 0, "TRASH"},
      {"ITEM", herb, -1, 0, "Herb"},
      {"ITEM", trash, 1, 0, ""},
      {"DESC", trash, 1, 0, "Discard Herb    \x01 2"},
      {"DESC", trash, 0, 0, "Cannot Discard Key     \x01 1!"},
      // The count hidden: the caption's trailing blanks are cut.
      {"DESC", trash, 0, 1, "Cannot Discard Key!"},
      {"DESC", trash, 5, 0, ""},
      {"FOO", herb, -1, 0, "kept"},
  };
  for (const Case& c : cases) {
    gen()[227] = c.count_mode;
    // The count mode takes effect when a caption is built, so slot 0's is made again for each row;
    // the one row with mode 1 asks about the Key there.
    update_inventory_caption(0);
    // The starting text tells a code that empties the text from an unknown one, such as FOO, that
    // leaves it alone.
    std::string text = "kept";
    item_screen_insert_code(c.code, text, c.slice, c.selected);
    EXPECT_EQ(text, c.text) << c.code << " " << c.selected;
  }
  std::string num = "x", name = "x";
  item_plank_insert_code("NUM", num, 1);
  item_plank_insert_code("ITEM", name, 2);
  EXPECT_EQ(num, "\x01 2");
  EXPECT_EQ(name, "");
  DeleteSlice(trash);
  DeleteSlice(herb);
}

TEST_F(ItemScreenTest, AMissingPlankCollectionIsLoggedAndTheButtonsStillWork) {
  // This has to be written before item_screen_open looks for the collection. The file exists but
  // holds no slice tree, and the screen logs it as not found.
  ASSERT_TRUE(testkit::write_file(slice_collection_path(collection_kind::item_plank, 0), "not a slice tree"));
  fill({{kHerb, 1}});
  ItemScreenState s;
  world.sink.clear();
  item_screen_open(s);
  EXPECT_TRUE(logged("item_screen_refresh: plank collection not found"));
  ASSERT_TRUE(s.planks.m);
  EXPECT_EQ(FIND_ALL_PLANKS(s.planks, s.planks.m).size(), 3u);
  use_on(s, button(s, lookup::item_exitbutton));
  EXPECT_TRUE(s.quit);
}

TEST_F(ItemScreenTest, KeysCancelPutsDownThenQuits) {
  fill({{kHerb, 1}});
  ItemScreenState s;
  item_screen_open(s);
  use_on(s, plank(s, 0));
  ASSERT_TRUE(s.held);
  keys({kEsc});
  // The first Esc only ends the hold, and the tick returns true; with nothing held the second
  // closes the screen, and the tick returns false.
  EXPECT_TRUE(item_screen_tick(s));
  EXPECT_FALSE(s.held);
  keys({kEsc});
  EXPECT_FALSE(item_screen_tick(s));
}

TEST_F(ItemScreenTest, AClickMovesTheCursorAndAClickOnTheHeldPlankUsesIt) {
  fill({{kHerb, 2}, {kSword, 1}});
  ItemScreenState s;
  item_screen_open(s);
  Slice* herb = plank(s, 0);
  auto click = [&](Slice* target) {
    keys({});
    // Two pixels inside the plank's top left corner, with the left button going up and no key
    // down, so the click alone decides the tick.
    point(target->ScreenPos.x + 2, target->ScreenPos.y + 2);
    mouse().released = 1;
    item_screen_tick(s);
  };
  s.planks.cur = plank(s, 1);
  click(herb);
  EXPECT_EQ(static_cast<Slice*>(s.planks.cur), herb);
  EXPECT_FALSE(s.held) << "a click that moves the cursor only picks up with Use";
  keys({kEnter});
  item_screen_tick(s);
  click(plank(s, 0));
  EXPECT_EQ(g_uses, 1);
  // Holding the right button puts a held plank down.
  s.use_again = false;
  s.planks.cur = plank(s, 1);
  keys({kEnter});
  item_screen_tick(s);
  ASSERT_TRUE(s.held);
  keys({});
  point(0, 0);
  mouse().held = 2;
  item_screen_tick(s);
  EXPECT_FALSE(s.held);
}

// The key tapped after each presented frame; Esc once they run out.
std::vector<int> g_keys;
int g_frames = 0;
void after_frame() {
  const std::size_t k = std::size_t(g_frames++);
  // A key set after one frame is read in the next. Past the end of the list Esc is tapped on every
  // frame, so a run ends even with a plank held: one Esc puts it down, another closes.
  fakeinput::dev.pressed[k < g_keys.size() ? g_keys[k] : kEsc] = true;
}

TEST_F(ItemScreenTest, TheScreenRunsUntilDoneOrABoxToShow) {
  fakegfx::backend.on_present = after_frame;
  struct Case {
    const char* what;
    std::vector<int> keys;
    // box is what fake_use hands back; 7 closes the screen after one use and becomes the result,
    // with no cancel sound. With 0 the first Enter picks the Herb up, the second uses one, and the
    // repeated offer uses the other, so two uses come before Esc closes.
    int box, result, uses;
    std::vector<int> sounds;
  } cases[] = {
      {"DONE is the first plank", {kEnter}, 0, 0, 0, {kAccept - 1, kCancelSfx - 1}},
      {"a Herb's box closes it", {navtest::kDown, kEnter, kEnter}, 7, 7, 1, {kAccept - 1, kCursor - 1}},
      {"used without a box, then declined", {navtest::kDown, kEnter, kEnter}, 0, 0, 2,
       {kAccept - 1, kCursor - 1, kCancelSfx - 1}},
  };
  for (const Case& c : cases) {
    clear_inventory(inventory());
    fill({{kHerb, 2}});
    g_keys = c.keys;
    g_frames = 0;
    g_uses = 0;
    g_box = c.box;
    g_sounds.clear();
    EXPECT_EQ(items_menu(), c.result) << c.what;
    EXPECT_EQ(g_uses, c.uses) << c.what;
    EXPECT_EQ(g_sounds, c.sounds) << c.what;
  }
  // The backend outlives this test, and presents in a later one would otherwise go on tapping
  // keys.
  fakegfx::backend.on_present = nullptr;
}

TEST_F(ItemScreenTest, TheWorldSlotOpensTheScreen) {
  EXPECT_NE(menu_screen_hooks().items_menu, default_menu_screen_hooks().items_menu);
  // SetUp installed the screen's own items_menu, and this brings the default back. TearDown calls
  // it once more, so a repeated reset has to work.
  reset_screens_floor_state();
  EXPECT_EQ(menu_screen_hooks().items_menu, default_menu_screen_hooks().items_menu);
}

}  // namespace
