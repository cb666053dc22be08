// The inventory, equipment, shop and money commands, run by assembled
// scripts on a game of five items: 0 "Herb" (limit 10), 1 "Sword" (weapon,
// limit 20), 2 "Nut" (slots 2 and 4, the game's limit of 99), 3 "Tonic"
// (shows text box 4, used up) and 4 "Stick" (weapon, hero 0's default).
// Hero 0 stands in party slot 0 holding the Stick, hero 1 in slot 1.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "commands/world_commands_fixture.h"
#include "game/game_state.h"
#include "game/menus/menu_screens.h"
#include "game/party/equipment.h"
#include "game/state/inventory.h"
#include "game/state/tags.h"
#include "gamedata/items.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/textbox.h"
#include "game/textboxes/textboxes.h"
#include "script/engine_hooks.h"
#include "script/run_hooks.h"

namespace {

using commandstest::WorldCommands;

constexpr int kItemWords = 240;
constexpr int kHerb = 0, kSword = 1, kNut = 2, kTonic = 3, kStick = 4;

// Word 0 is the name's length and each word after it holds one character, so "Herb" fills words 0
// to 4. Words not set here stay 0; the fixture adds the text box and the used-up flag to the Tonic
// afterwards.
std::vector<int> item_record(const std::string& name, int limit, int slot_bits) {
  std::vector<int> r(kItemWords, 0);
  r[0] = int(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) r[1 + i] = name[i];
  // A limit of 0 hands the item to the game's default in gen()[193]: the Nut stores 0 and the
  // stack_limits row reads 99 for it.
  r[210] = limit;
  // Bit n stands for the scripts' slot n + 1. The Nut's 2 | 8 sets bits 1 and 3, slots 2 and 4,
  // and cmd 60 is expected to give the higher, 4.
  r[239] = slot_bits;
  r[66] = 1;  // hero 0 only
  return r;
}

int g_shops = 0;
int g_last_shop = -1;

struct ItemCommands : WorldCommands {
  ItemCommands() {
    install_world_hooks();
    // The highest item ID, so 5 is the first one refused. The next word is the last shop, 2, and
    // the one after it the default stack limit.
    gen()[82] = 4;
    gen()[97] = 2;
    gen()[193] = 99;
    SETBINSIZE(binITM, kItemWords * 2);
    std::vector<int> records[] = {item_record("Herb", 10, 0), item_record("Sword", 20, 1),
                                  item_record("Nut", 0, 2 | 8), item_record("Tonic", 0, 0),
                                  item_record("Stick", 0, 1)};
    // Word 51 holds a text box as a negative number, so -4 is box 4. Word 73 at 1 makes cmd 491
    // take one from the stack when the item is used.
    records[kTonic][51] = -4;
    records[kTonic][73] = 1;
    for (int id = kHerb; id <= kStick; ++id) saveitemdata(records[id], id);
    clear_inventory(inventory());
    for (int i = 0; i < 600; ++i) inventory()[i].id = -1;
    for (int slot : {0, 1}) {
      HeroState& h = party()[slot];
      h.id = slot;
      h.equipment = {-1, -1, -1, -1, -1};
    }
    // def_wep stores the item ID plus one, which leaves 0 for no default: 5 here reads back as 4,
    // and hero 1, with none set, reads -1.
    party()[0].def_wep = kStick + 1;
    // The array counts from 0 and the scripts' slots from 1, so this is slot 1 in cmd(91, 0, 1).
    party()[0].equipment[0] = kStick;
    // The money row starts from this: 50 more makes 150, paying 151 with cmd 22 fails and gives 0,
    // and paying 150 gives 1 and leaves 0.
    play_state().money = 100;
    g_shops = 0;
    g_last_shop = -1;
    MenuScreenHooks m = menu_screen_hooks();
    m.shop_menu = [](std::int32_t shop) {
      ++g_shops;
      g_last_shop = shop;
    };
    set_menu_screen_hooks(m);
    prelude = "command 443 setitemcountinslot\n";
    // Last in the setup, so messages logged while it ran are not counted against a row.
    world.sink.clear();
  }
  ~ItemCommands() override { reset_menu_screen_hooks(); }
};

// The item screen answers with that box.
int g_items_menu_box = 0;
// Must run before cmd 153. The lambda captures nothing and reads the box from g_items_menu_box
// when the screen opens, which is why the box is kept outside it.
void items_menu_gives(int box) {
  g_items_menu_box = box;
  MenuScreenHooks m = menu_screen_hooks();
  m.items_menu = [] { return g_items_menu_box; };
  set_menu_screen_hooks(m);
}

// Tag 7 is on while the inventory holds Herbs.
void herb_tag(ItemCommands&) {
  item_tag_table().assign(5, ItemTagEntry{});
  item_tag_table()[kHerb].in_inventory_tag = 7;
}

// Fills a slot directly, without a command, so it neither counts as a refresh nor changes tags;
// rows that need tag 7 on beforehand set it themselves. The caption is rebuilt because the slot is
// stored with an empty text.
void put(int slot, int item, int num) {
  inventory()[slot] = InventorySlot{true, item, num, ""};
  update_inventory_caption(slot);
}

struct Slot {
  bool used;
  int id, num;
};
// The ID is compared only for a used slot, so {false, kTonic, 0} checks just the flag and the
// count. The count is compared either way: an emptied slot must go back to 0.
void expect_slot(int slot, Slot want) {
  const InventorySlot& s = inventory()[slot];
  EXPECT_EQ(s.used, want.used) << "slot " << slot;
  if (want.used) {
    EXPECT_EQ(s.id, want.id) << "slot " << slot;
  }
  EXPECT_EQ(s.num, want.num) << "slot " << slot;
}

int used_slots() {
  int n = 0;
  for (int i = 0; i < 600; ++i) n += inventory()[i].used;
  return n;
}

using ItemRow = commandstest::ScriptRow<ItemCommands>;
using commandstest::none;

// What a refused command must leave as it was.
void untouched(ItemCommands&) {
  // Compares with the values the fixture sets, not with a copy taken before the script, so it fits
  // only rows whose setup leaves these alone.
  EXPECT_EQ(used_slots(), 0);
  EXPECT_EQ(party()[0].equipment[0], kStick);
  EXPECT_EQ(party()[0].def_wep, kStick + 1);
  EXPECT_EQ(play_state().money, 100);
  EXPECT_EQ(commandstest::g_refreshes, 0);
  EXPECT_EQ(g_shops, 0);
}

class ItemTable : public commandstest::ScriptTable<ItemCommands> {};

TEST_P(ItemTable, ValuesMessagesAndState) { run_row(GetParam()); }

// Matches the text anywhere in a message and counts a message once. It serves for lines such as
// "Didn't have room", which appear in rows that expect error level 0.
int logged(const ItemCommands& t, const std::string& text) {
  int n = 0;
  for (const auto& m : t.world.sink.messages()) n += m.text.find(text) != std::string::npos;
  return n;
}

// Among its fields a row has a setup step, the calls, the value expected from each call in order,
// the error level and text, and a check of the state afterwards. Level 0 with an empty text stands
// for no script error.
const ItemRow kItemRows[] = {
    {"getitem_tops_the_stack_then_fills_empty_slots", [](ItemCommands& t) {
       // The Herb limit is 10. Of the 15 added, slot 0 takes 3 to go from 7 to 10, slot 1 is
       // passed over because it holds a Nut, slot 2 takes 10 and slot 3 the last 2, for a total of
       // 22.
       herb_tag(t);
       put(0, kHerb, 7);
       put(1, kNut, 1);
     }, {"cmd(17, 0, 15)", "cmd(82, 0)"}, {0, 22}, true, 0, "",
     [](ItemCommands& t) {
       EXPECT_TRUE(t.tag(7));
       expect_slot(0, {true, kHerb, 10});
       expect_slot(1, {true, kNut, 1});
       expect_slot(2, {true, kHerb, 10});
       expect_slot(3, {true, kHerb, 2});
       EXPECT_EQ(used_slots(), 4);
       // One refresh for the whole command, though it changed three slots.
       EXPECT_EQ(commandstest::g_refreshes, 1);
     }},
    {"getitem_into_a_full_inventory_logs_and_changes_nothing", [](ItemCommands&) {
       for (int i = 0; i < 600; ++i) put(i, kNut, 99);
     }, {"cmd(17, 0, 5)", "cmd(82, 0)"}, {0, 0}, true, 0, "",
     [](ItemCommands& t) {
       EXPECT_EQ(logged(t, "Didn't have room for Herbx5"), 1) << scripttest::all_texts(t.world.sink);
       EXPECT_EQ(inventory_item_count(kNut), 600 * 99);
     }},
    {"deleteitem_takes_from_the_lowest_slots", [](ItemCommands& t) {
       // There are 13 Herbs and 10 are taken: slot 0 gives 3, slot 5 gives 4 and slot 9 the
       // remaining 3, which leaves it 3. Herbs are left, so tag 7 must stay on.
       herb_tag(t);
       set_tag_bit(tags(), 7, 1);
       put(0, kHerb, 3);
       put(5, kHerb, 4);
       put(9, kHerb, 6);
     }, {"cmd(18, 0, 10)", "cmd(82, 0)", "cmd(440, 0)", "cmd(442, 5)", "cmd(440, 9)", "cmd(442, 9)"},
     {0, 3, -1, 0, kHerb, 3}, true, 0, "",
     [](ItemCommands& t) {
       EXPECT_TRUE(t.tag(7));
       expect_slot(0, {false, -1, 0});
       expect_slot(5, {false, -1, 0});
       expect_slot(9, {true, kHerb, 3});
       EXPECT_EQ(inventory()[0].text, std::string(11, ' '));
     }},
    {"deleteitem_of_the_last_herb_clears_its_tag", [](ItemCommands& t) {
       herb_tag(t);
       set_tag_bit(tags(), 7, 1);
       // Only 3 Herbs for a request of 5: the command takes what there is without an error, and
       // with none left the tag goes off.
       put(2, kHerb, 3);
     }, {"cmd(18, 0, 5)"}, {0}, true, 0, "", [](ItemCommands& t) {
       EXPECT_FALSE(t.tag(7));
       EXPECT_EQ(used_slots(), 0);
     }},
    {"setitemidinslot_spreads_what_the_new_limit_cannot_hold", [](ItemCommands&) { put(4, kNut, 30); },
     {"cmd(441, 4, 1)", "cmd(441, 7, 0)"}, {0, 0}, true, 0, "",
     [](ItemCommands&) {
       // Slot 4 keeps its count of 30 when it becomes a Sword, but the limit is 20, so the other
       // 10 go to the lowest empty slot, 0. Slot 7 was empty and gets a count of 1.
       expect_slot(4, {true, kSword, 20});
       expect_slot(0, {true, kSword, 10});
       expect_slot(7, {true, kHerb, 1});
       // The literal is split because a hex escape takes in all the hex digits that follow it, so
       // the digits of the count would become part of the character code.
       EXPECT_EQ(inventory()[4].text, "Sword   \x01" "20");
       EXPECT_EQ(commandstest::g_refreshes, 2);
     }},
    {"setitemidinslot_minus_1_empties", [](ItemCommands&) { put(3, kHerb, 5); }, {"cmd(441, 3, -1)"}, {0}, true, 0, "",
     [](ItemCommands&) {
       expect_slot(3, {false, -1, 0});
       EXPECT_EQ(inventory()[3].text, std::string(11, ' '));
     }},
    {"captions", [](ItemCommands&) {
       put(2, kHerb, 5);
       put(3, kHerb, 1);
       // Set between the puts because a caption is built when its slot is put: slot 3 still shows
       // its count of 1, while slot 4 hides it. Slot 5 shows that a count of 2 is not hidden.
       gen()[227] = 1;
       put(4, kHerb, 1);
       put(5, kHerb, 2);
     }, {}, {}, true, 0, "",
     [](ItemCommands&) {
       EXPECT_EQ(inventory()[0].text, std::string(11, ' '));
       EXPECT_EQ(inventory()[2].text, "Herb    \x01 5");
       EXPECT_EQ(inventory()[3].text, "Herb    \x01 1");
       EXPECT_EQ(inventory()[4].text, "Herb       ");
       EXPECT_EQ(inventory()[5].text, "Herb    \x01 2");
     }},
    {"setitemcountinslot_on_an_empty_slot", none, {"cmd(443, 7, 3)"}, {0}, true, 4,
     "set item count in slot: can't set count for empty slot 7", untouched},
    {"setitemcountinslot_stores_and_empties", [](ItemCommands&) {
       put(2, kHerb, 5);
       put(3, kHerb, 5);
     }, {"cmd(443, 2, 10)", "cmd(443, 3, 0)", "cmd(442, 2)", "cmd(440, 3)"}, {0, 0, 10, -1}, true, 0, "",
     [](ItemCommands&) {
       EXPECT_EQ(inventory()[2].text, "Herb    \x01" "10");
       expect_slot(3, {false, -1, 0});
       EXPECT_EQ(commandstest::g_refreshes, 2);
     }},
    {"setitemcountinslot_above_the_limit", [](ItemCommands&) { put(2, kHerb, 5); }, {"cmd(443, 2, 11)"}, {0}, true, 4,
     "invalid item count 11", [](ItemCommands&) {
       // 11 is refused outright, not cut to 10, so the old count stays.
       expect_slot(2, {true, kHerb, 5});
       EXPECT_EQ(commandstest::g_refreshes, 0);
     }},
    {"stack_limits", none, {"cmd(547, 0)", "cmd(547, 1)", "cmd(547, 2)"}, {10, 20, 99}, true, 0, "", none},
    // The Nut takes the game's default; a default of 0 stacks one.
    {"stack_limit_below_1_is_1", [](ItemCommands&) { gen()[193] = 0; }, {"cmd(547, 2)", "cmd(17, 2, 2)", "cmd(82, 2)"},
     {1, 0, 2}, true, 0, "", [](ItemCommands&) {
       expect_slot(0, {true, kNut, 1});
       expect_slot(1, {true, kNut, 1});
     }},
    // Bad arguments: the validator's text, nothing changed.
    {"getitem_of_a_bad_item", none, {"cmd(17, 5, 1)"}, {0}, true, 4, "invalid item ID 5", untouched},
    {"getitem_of_no_items", none, {"cmd(17, 0, 0)", "cmd(18, 0, -1)"}, {0, 0}, true, 0, "", untouched},
    {"deleteitem_of_a_bad_item", none, {"cmd(18, -1, 1)"}, {0}, true, 4, "invalid item ID -1", untouched},
    {"itemmaxstack_of_a_bad_item", none, {"cmd(547, -2147483648)"}, {0}, true, 4, "invalid item ID -2147483648",
     untouched},
    {"itemidinslot_past_the_last", none, {"cmd(440, 600)"}, {0}, true, 4, "invalid item slot 600", untouched},
    {"itemcountinslot_below_0", none, {"cmd(442, -1)"}, {0}, true, 4, "invalid item slot -1", untouched},
    {"setitemidinslot_bad_slot", none, {"cmd(441, 600, 0)"}, {0}, true, 4, "invalid item slot 600", untouched},
    {"setitemidinslot_bad_item", none, {"cmd(441, 0, 50000)"}, {0}, true, 4, "invalid item ID 50000", untouched},
    {"setitemcountinslot_bad_slot", none, {"cmd(443, 2147483647, 1)"}, {0}, true, 4, "invalid item slot 2147483647",
     untouched},
    {"useitem_bad_item", none, {"cmd(490, 5)"}, {0}, true, 4, "invalid item ID 5", untouched},
    {"useiteminslot_bad_slot", none, {"cmd(491, 600)"}, {0}, true, 4, "invalid item slot 600", untouched},
    {"forceequip_bad_party_slot", none, {"cmd(24, 41, 1, 1)"}, {0}, true, 4, "invalid hero party slot 41", untouched},
    {"forceequip_empty_party_slot", none, {"cmd(24, 5, 1, 1)"}, {0}, true, 4, "Party hero slot 5 is empty", untouched},
    {"forceequip_bad_item", none, {"cmd(24, 0, 1, 5)"}, {0}, true, 4, "invalid item ID 5", untouched},
    {"unequip_bad_party_slot", none, {"cmd(23, -1, 1)"}, {0}, true, 4, "invalid hero party slot -1", untouched},
    {"setdefaultweapon_bad_item", none, {"cmd(56, 0, 5)"}, {0}, true, 4, "invalid item ID 5", untouched},
    {"equipwhere_bad_item", none, {"cmd(60, 0, 5)"}, {0}, true, 4, "invalid item ID 5", untouched},
    {"equipwhere_bad_party_slot", none, {"cmd(60, 41, 1)"}, {0}, true, 4, "invalid hero party slot 41", untouched},
    {"silent_bad_party_slots", none, {"cmd(91, 41, 1)", "cmd(91, 5, 1)", "cmd(55, -1)", "cmd(55, 3)"}, {0, 0, 0, 0},
     true, 0, "", untouched},
    {"useshop_past_the_last_shop", none, {"cmd(37, 3)", "cmd(37, -1)"}, {0, 0}, true, 0, "", untouched},
    // Using items: the default seam uses only items that show a box.
    {"useitem_shows_its_box", none, {"cmd(490, 3)", "cmd(490, 0)"}, {1, 0}, true, 0, "",
     [](ItemCommands&) { EXPECT_EQ(play_state().script_requests.textbox_request, 4); }},
    {"useitem_with_bitset_34_shows_the_box_at_once", [](ItemCommands&) {
       // Box 4 must lie within word 39 and be stored, because with the bitset on the command loads
       // and shows the box itself.
       gen()[39] = 5;
       SETBINSIZE(binSAY, 422);
       TextBox box;
       box.lines = {"Tonic!"};
       SaveTextBox(box, 4);
       // Bitset 34 as a word and a bit: (34 - 16) / 16 is 1, which makes it word 178, and 34 % 16
       // is 2, which makes the value 4.
       gen()[177 + (34 - 16) / 16] |= 1 << (34 % 16);
     }, {"cmd(490, 3)"}, {1}, true, 0, "",
     [](ItemCommands&) {
       EXPECT_EQ(play_state().script_requests.textbox_request, 0);
       EXPECT_TRUE(textbox_state().showing);
       EXPECT_EQ(textbox_state().id, 4);
     }},
    {"useiteminslot_uses_one_up", [](ItemCommands&) {
       // Two Tonics last for two calls that give 1; the third finds the slot empty and gives 0.
       // The Herb has no box, so it gives 0 and is kept.
       put(6, kTonic, 2);
       put(7, kHerb, 1);
     }, {"cmd(491, 6)", "cmd(491, 6)", "cmd(491, 6)", "cmd(491, 7)"}, {1, 1, 0, 0}, true, 0, "",
     [](ItemCommands&) {
       expect_slot(6, {false, kTonic, 0});
       expect_slot(7, {true, kHerb, 1});
       EXPECT_EQ(play_state().script_requests.textbox_request, 4);
       // Each of the four calls refreshes, the two that use nothing included.
       EXPECT_EQ(commandstest::g_refreshes, 4);
     }},
    // The item screen: the box of an item used on it.
    {"itemsmenu_keeps_the_box", [](ItemCommands&) { items_menu_gives(6); }, {"cmd(153)"}, {0}, true, 0, "",
     [](ItemCommands&) { EXPECT_EQ(play_state().script_requests.textbox_request, 6); }},
    {"itemsmenu_without_a_box_leaves_the_request", [](ItemCommands&) {
       items_menu_gives(0);
       // A request already waiting; the 0 from the screen means no box and must not overwrite it.
       play_state().script_requests.textbox_request = 3;
     }, {"cmd(153)"}, {0}, true, 0, "",
     [](ItemCommands&) { EXPECT_EQ(play_state().script_requests.textbox_request, 3); }},
    {"itemsmenu_with_bitset_34_shows_the_box_at_once", [](ItemCommands&) {
       items_menu_gives(4);
       gen()[39] = 5;
       SETBINSIZE(binSAY, 422);
       TextBox box;
       box.lines = {"Found it!"};
       SaveTextBox(box, 4);
       gen()[177 + (34 - 16) / 16] |= 1 << (34 % 16);
     }, {"cmd(153)"}, {0}, true, 0, "",
     [](ItemCommands&) {
       EXPECT_EQ(play_state().script_requests.textbox_request, 0);
       EXPECT_TRUE(textbox_state().showing);
       EXPECT_EQ(textbox_state().id, 4);
     }},
    // A box past word 39: the box loader says so and shows box 0.
    {"useiteminslot_with_a_box_past_the_last", [](ItemCommands&) {
       std::vector<int> tonic = item_record("Tonic", 0, 0);
       // Stored over the fixture's Tonic, whose box 4 would be in range. The bitset set below
       // makes the command load box 50 at once, which is what draws the loader's message.
       tonic[51] = -50;
       saveitemdata(tonic, kTonic);
       put(2, kTonic, 1);
       gen()[39] = 5;
       SETBINSIZE(binSAY, 422);
       gen()[177 + (34 - 16) / 16] |= 1 << (34 % 16);
     }, {"cmd(491, 2)"}, {1}, true, 0, "",
     [](ItemCommands& t) {
       EXPECT_TRUE(textbox_state().showing);
       EXPECT_EQ(logged(t, "LoadTextBox: invalid record: 50"), 1) << scripttest::all_texts(t.world.sink);
     }},
    // Equipment.
    {"forceequip_and_unequip", [](ItemCommands&) { put(0, kSword, 2); },
     {"cmd(24, 0, 0, 1)", "cmd(91, 0, 1)", "cmd(82, 1)", "cmd(82, 4)", "cmd(23, 0, 1)", "cmd(91, 0, 1)",
      "cmd(82, 1)", "cmd(82, 4)", "cmd(91, 0, 9)"},
     {0, kSword, 1, 0, 0, kStick, 2, 0, -1}, true, 0, "", none},
    // forceequip still forces: with no room the old item is lost.
    {"forceequip_into_a_full_inventory_loses_the_old_item", [](ItemCommands&) {
       // The Sword is not hero 0's default weapon, so it should return to the inventory, but all
       // 600 slots hold Herbs at their limit of 10.
       party()[0].equipment[0] = kSword;
       for (int i = 0; i < 600; ++i) put(i, kHerb, 10);
     }, {"cmd(24, 0, 1, 4)", "cmd(91, 0, 1)"}, {0, kStick}, true, 0, "",
     [](ItemCommands& t) {
       EXPECT_EQ(inventory_item_count(kSword), 0);
       EXPECT_EQ(logged(t, "Didn't have room for Swordx1"), 1) << scripttest::all_texts(t.world.sink);
     }},
    {"unequip_with_no_room_keeps_the_item", [](ItemCommands&) {
       // equipment[3] is the scripts' slot 4. Unlike forceequip, cmd 23 gives up when the
       // inventory has no room, so the Nut stays on the hero.
       party()[0].equipment[3] = kNut;
       for (int i = 0; i < 600; ++i) put(i, kHerb, 10);
     }, {"cmd(23, 0, 4)", "cmd(91, 0, 4)"}, {0, kNut}, true, 0, "", none},
    {"default_weapons", none, {"cmd(55, 0)", "cmd(55, 1)"}, {kStick, -1}, true, 0, "", none},
    // The old default leaves the weapon slot without entering the inventory.
    {"setdefaultweapon_over_the_old_default", none, {"cmd(56, 0, 1)", "cmd(55, 0)", "cmd(91, 0, 1)"},
     {0, kSword, kSword}, true, 0, "", [](ItemCommands&) { EXPECT_EQ(used_slots(), 0); }},
    {"setdefaultweapon_keeps_another_weapon", [](ItemCommands&) { party()[0].equipment[0] = kSword; },
     {"cmd(56, 0, 0)", "cmd(55, 0)", "cmd(91, 0, 1)"}, {0, kHerb, kSword}, true, 0, "",
     [](ItemCommands&) { EXPECT_EQ(used_slots(), 0); }},
    {"equipwhere_the_highest_slot", none, {"cmd(60, 0, 2)", "cmd(60, 0, 1)", "cmd(60, 0, 0)", "cmd(60, 1, 1)"},
     {4, 1, 0, 0}, true, 0, "", none},
    {"useshop_opens_the_shop", none, {"cmd(37, 2)"}, {0}, true, 0, "",
     [](ItemCommands&) {
       EXPECT_EQ(g_shops, 1);
       EXPECT_EQ(g_last_shop, 2);
     }},
    // Money: held within the 32-bit range.
    {"money", none, {"cmd(20, 50)", "cmd(249)", "cmd(22, 151)", "cmd(22, 150)", "cmd(249)", "cmd(21, 5)",
     "cmd(249)", "cmd(250, -1)", "cmd(249)", "cmd(250, 7)", "cmd(249)"},
     {0, 150, 0, 1, 0, 0, 0, 0, 0, 0, 7}, true, 0, "", none},
    {"money_at_the_top_stays", [](ItemCommands&) { play_state().money = INT_MAX; },
     {"cmd(20, 1)", "cmd(249)", "cmd(21, -2147483648)", "cmd(249)", "cmd(22, -2147483648)", "cmd(249)"},
     {0, INT_MAX, 0, INT_MAX, 1, INT_MAX}, true, 0, "", none},
    {"money_at_the_bottom", [](ItemCommands&) { play_state().money = 0; },
     {"cmd(21, 2147483647)", "cmd(249)", "cmd(20, -2147483648)", "cmd(249)", "cmd(21, 1)", "cmd(249)"},
     {0, 0, 0, INT_MIN, 0, 0}, true, 0, "", none},
};

INSTANTIATE_TEST_SUITE_P(Items, ItemTable, testing::ValuesIn(kItemRows), commandstest::RowName());

}  // namespace
