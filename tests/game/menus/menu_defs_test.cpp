/*
 * Checks how a menu definition keeps its items, how scripts read and write its fields by word
 * offset, and how it is loaded from menus.bin and menuitem.bin. The order tests build menus from
 * one-letter captions and compare two views of the same items: the linked list, in order of
 * appending, and the items array, which is sorted with the visible items first. The loading tests
 * lay out both files byte by byte, put the last record numbers in gen words 80 and 81, call
 * load_menu_data, and then compare fields, item order and the messages in the sink. The remaining
 * tests set a loaded menu against an outside dump of the same files and ask about menus through
 * the installed hooks.
 */
#include "game/menus/menu_defs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>

#include "core/filesys.h"
#include "game/world_test_util.h"
#include "gamedata/gamedata_test_util.h"
#include "gamedata/names.h"
#include "kit/limited_run.h"
#include "slices/planks.h"

namespace {

using testkit::Bytes;

// That is 28 and 34 words of 16 bits, so the last word indexes are 27 and 33, the highest that
// menu_file and item_file write.
constexpr int kMenuBytes = 56, kItemBytes = 68;

// Item records as the table lays them out: the words by index, the rest 0.
struct ItemRec {
  // A record with owner 2 belongs to menu 1, and one with owner 0 to no menu.
  int owner;  // menu + 1
  std::string caption;
  int position;
  int type = 0, subtype = 0;
  int tag1 = 0;
  int bits = 0;
  int extra0 = 0;
  // Any other value is written as it stands, so a test can store a length that disagrees with the
  // text, such as 1000 or -5.
  int caption_length = -1000;  // -1000: the caption's own
};

// Writes each value as a 16-bit little-endian word, where at is the byte offset of the record and
// index counts words from there. Value 0x405 at index 14 becomes byte 28 = 0x05 and byte 29 =
// 0x04, and -16 becomes 0xF0 0xFF. There is no bounds check, so the buffer must be sized
// beforehand.
void put_words(Bytes& b, std::size_t at, const std::vector<std::pair<int, int>>& words) {
  for (auto [index, value] : words) {
    b[at + 2 * index] = std::uint8_t(value & 0xFF);
    b[at + 2 * index + 1] = std::uint8_t(value >> 8 & 0xFF);
  }
}

void put_chars(Bytes& b, std::size_t at, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); i++) b[at + i] = std::uint8_t(text[i]);
}

Bytes item_file(const std::vector<ItemRec>& recs) {
  Bytes b(recs.size() * kItemBytes, 0);
  for (std::size_t r = 0; r < recs.size(); r++) {
    const ItemRec& it = recs[r];
    std::size_t at = r * kItemBytes;
    int length = it.caption_length == -1000 ? int(it.caption.size()) : it.caption_length;
    // Word 1 is the caption's length and its characters begin at word 2, byte 4. Words not listed
    // stay 0 from the buffer's fill.
    put_words(b, at, {{0, it.owner}, {1, length}, {21, it.position}, {22, it.type}, {23, it.subtype},
                      {24, it.tag1}, {28, it.bits}, {29, it.extra0}, {32, 7}, {33, 9}});
    // Bytes 4 to 41 hold the caption. A 39th character would land on byte 42, the start of word
    // 21, and spoil the position.
    put_chars(b, at + 4, it.caption.substr(0, 38));
  }
  return b;
}

// Menu records 0..n-1; record n's fields are those the tests check.
Bytes menu_file(int records, const std::string& name, int name_length) {
  Bytes b(std::size_t(records) * kMenuBytes, 0);
  for (int r = 0; r < records; r++) {
    std::size_t at = std::size_t(r) * kMenuBytes;
    // Box style r + 3, alignments -1, 0, 1 and every other field its word
    // index, so a field read from the wrong word shows.
    put_words(b, at, {{0, name_length}, {11, r + 3}, {12, 12}, {13, 13}, {14, 0x405}, {15, 15}, {16, -16},
                      {17, -1}, {18, 0}, {19, 1}, {20, 20}, {21, 21}, {22, -22}, {23, 23}, {24, 24}, {25, 25},
                      {26, 26}, {27, 27}});
    // The name fills bytes 2 to 21 at most, since word 11, the box style, starts at byte 22. The
    // length word still holds name_length uncut, which lets a test store 300.
    put_chars(b, at + 2, name.substr(0, 20));
  }
  return b;
}

// Adds menu files of known record sizes to the test world. Gen word 80 is the last menu record
// number, so 3 lets records 0 to 3 be loaded even where a test writes a shorter menus.bin.
struct MenuFiles : worldtest::WorldScope {
  MenuFiles() {
    set_item_record_size(kItemBytes);
    gen()[80] = 3;
  }
  // Writes binsize.bin with the current size for each kind but the menu item, so nothing else
  // changes its layout. The cache is cleared after the write, because sizes remembered from before
  // would otherwise stay in use.
  void set_item_record_size(int bytes) {
    Bytes sizes;
    for (int kind = 0; kind < kBinsizeKinds; kind++)
      testkit::put_le16(sizes, std::uint16_t(kind == binMENUITEM ? bytes : curbinsize(kind)));
    EXPECT_TRUE(testkit::write_file(file("binsize.bin"), sizes));
    clear_binsize_cache();
  }
  // Gen word 81 gets the last item record number, which keeps the loader's count check quiet. A
  // test that wants a mismatch changes the word after this call. A failed ASSERT leaves this
  // function but not the calling test.
  void write(const Bytes& menus, const std::vector<ItemRec>& items) {
    ASSERT_TRUE(testkit::write_file(file("menus.bin"), menus));
    ASSERT_TRUE(testkit::write_file(file("menuitem.bin"), item_file(items)));
    gen()[81] = int(items.size()) - 1;
  }
  std::vector<std::string> captions(const MenuDef& menu) const {
    std::vector<std::string> out;
    for (const MenuDefItem* it : menu.items) out.push_back(it->caption);
    return out;
  }
};

// Follows the links rather than the array, so it shows the order of appending whatever the sort
// did. The list holds untyped pointers, and the cast relies on each node being a MenuDefItem.
std::vector<std::string> list_order(const MenuDef& menu) {
  std::vector<std::string> out;
  for (void* p = menu.itemlist.first; p; p = static_cast<MenuDefItem*>(p)->link.next)
    out.push_back(static_cast<MenuDefItem*>(p)->caption);
  return out;
}

std::vector<std::string> display_order(const MenuDef& menu) {
  std::vector<std::string> out;
  for (const MenuDefItem* it : menu.items) out.push_back(it->caption);
  return out;
}

// Appends one item a caption, marking those named in hidden as disabled
// and hidden when disabled.
void build(MenuDef& menu, const std::string& captions, const std::string& hidden = "") {
  for (char c : captions) {
    append_menu_item(menu, std::string(1, c));
    // Appending puts the new item last among the visible, so the visible count less 1 is its
    // index. With "abcd" and "bd" hidden, the array goes a b, then a c b, then a c d b, and the
    // new letter is found each time.
    MenuDefItem* it = menu.items[std::size_t(count_visible_menu_items(menu)) - 1];
    if (hidden.find(c) != std::string::npos) it->disabled = it->hide_if_disabled = true;
  }
  // The hidden items are still out of order here: d was placed in front of b. Sorting puts them
  // back in the order of the list, giving a c b d.
  sort_menu_items(menu);
}

using Order = std::vector<std::string>;

TEST(MenuItems, VisibleComeFirstAndAppendGoesBeforeTheHidden) {
  MenuDef menu;
  EXPECT_EQ(append_menu_item(menu, "a", 1, 2, 3), 0);
  EXPECT_EQ(menu.items[0]->type, 1);
  EXPECT_EQ(menu.items[0]->subtype, 2);
  EXPECT_EQ(menu.items[0]->data, 3);
  clear_menu_def(menu);

  build(menu, "abcd", "bd");
  EXPECT_EQ(display_order(menu), (Order{"a", "c", "b", "d"}));
  EXPECT_EQ(count_visible_menu_items(menu), 2);
  // The answer is the item's place in the list, fifth and so 4, not its index in the array, which
  // is 2.
  EXPECT_EQ(append_menu_item(menu, "e"), 4);
  EXPECT_EQ(display_order(menu), (Order{"a", "c", "e", "b", "d"}));
  EXPECT_EQ(list_order(menu), (Order{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(menu.itemlist.count, 5);

  // override_hide -1 keeps a hidden item among the visible.
  menu.items[3]->override_hide = -1;
  // Index 3 was b. It is still disabled and marked to hide, yet the override brings it back
  // between a and c, while d stays behind the visible items.
  sort_menu_items(menu);
  EXPECT_EQ(display_order(menu), (Order{"a", "b", "c", "e", "d"}));

  MenuDef all;
  build(all, "xyz", "xyz");
  EXPECT_EQ(count_visible_menu_items(all), 0);
  EXPECT_EQ(display_order(all), (Order{"x", "y", "z"}));
  // With no visible item the new one goes to the front of the array, though its place in the list
  // is still the last, 3.
  EXPECT_EQ(append_menu_item(all, "w"), 3);
  EXPECT_EQ(display_order(all), (Order{"w", "x", "y", "z"}));
}

TEST(MenuItems, RemoveFreesOnlyItemsOfItsOwnMenu) {
  MenuDef menu, other;
  build(menu, "abc", "a");
  build(other, "xy");
  // Since a is hidden, the array reads b c a and index 0 is b.
  remove_menu_item(menu, menu.items[0]);  // b
  EXPECT_EQ(list_order(menu), (Order{"a", "c"}));
  EXPECT_EQ(display_order(menu), (Order{"c", "a"}));
  // Another menu's item stays its menu's; the menu is sorted all the same.
  menu.items[1]->disabled = false;
  // The array still reads c a although a has just become visible. The call must leave x alone, but
  // its sort moves a to the front.
  remove_menu_item(menu, other.items[0]);
  EXPECT_EQ(display_order(menu), (Order{"a", "c"}));
  EXPECT_EQ(list_order(other), (Order{"x", "y"}));
  EXPECT_EQ(other.items[0]->caption, "x");
  remove_menu_item(menu, nullptr);
  EXPECT_EQ(menu.itemlist.count, 2);
  // The array is brought up to date by each removal, so index 0 names a live item both times.
  remove_menu_item(menu, menu.items[0]);
  remove_menu_item(menu, menu.items[0]);
  EXPECT_EQ(menu.itemlist.count, 0);
  EXPECT_TRUE(menu.items.empty());
  EXPECT_EQ(menu.itemlist.first, nullptr);
}

TEST(MenuItems, LifeCycleKeepsOneOwner) {
  MenuDef menu;
  // A new menu stands for no record. Anchor and alignment begin at 1, which is also what a stored
  // 0 loads as.
  EXPECT_EQ(menu.record, -1);
  EXPECT_EQ(menu.handle, 0);
  EXPECT_EQ(menu.anchor.x, 1);
  EXPECT_EQ(menu.align.y, 1);
  EXPECT_EQ(menu.textalign, 1);
  build(menu, "abc", "b");
  menu.name = "Main";
  menu.maxrows = 4;

  // The items change owner with the move. The source is read afterwards on purpose: it must be
  // left as an empty menu that can take new items, not one still pointing at the moved ones.
  MenuDef moved(std::move(menu));
  EXPECT_EQ(display_order(moved), (Order{"a", "c", "b"}));
  EXPECT_EQ(moved.name, "Main");
  EXPECT_EQ(moved.maxrows, 4);
  EXPECT_EQ(menu.itemlist.count, 0);
  EXPECT_TRUE(menu.items.empty());
  append_menu_item(menu, "n");  // the old one works on as an empty menu
  EXPECT_EQ(list_order(menu), (Order{"n"}));

  menu = std::move(moved);  // frees "n"
  EXPECT_EQ(list_order(menu), (Order{"a", "b", "c"}));
  init_menu_def(menu);
  EXPECT_EQ(menu.itemlist.count, 0);
  EXPECT_EQ(menu.maxrows, 0);

  build(menu, "ab");
  destroy_menu_def(menu);
  EXPECT_EQ(menu.itemlist.count, 0);
  EXPECT_EQ(menu.name, "");

  MenuDefItem a;
  a.caption = "c";
  a.text = "t";
  MenuDefItem b = a;
  EXPECT_EQ(a, b);
  // Equality covers the list link too, so two items with the same caption and text differ as soon
  // as one of them has a next.
  b.link.next = &a;
  EXPECT_FALSE(a == b);
  SimpleMenuItem s1, s2;
  s2.data = 1;
  EXPECT_FALSE(s1 == s2);
}

// The strings hidden and unselectable name items by their letters. The two cursors are indexes
// into the items array before and after the sort, with -1 for no item.
struct CursorCase {
  std::string captions, hidden, unselectable;
  int pt_before, pt_after;
};

TEST(MenuItems, SortKeepsTheCursorOnItsItemOrTheNextSelectable) {
  // With a hidden the array becomes b c d a, so a cursor on c goes from 2 to 1. A start of 7 or -1
  // has no item to follow and ends on the last selectable one, 3. Where nothing can be selected
  // the answer is -1.
  const CursorCase cases[] = {
      {"abcd", "", "", 2, 2},
      // c hides: the cursor goes on to d, whose place moved up.
      {"abcd", "c", "", 2, 2},
      {"abcd", "a", "", 2, 1},
      // Nothing selectable from c on: the last selectable, b.
      {"abcd", "cd", "", 2, 1},
      {"abcd", "", "cd", 2, 1},
      {"abcd", "", "c", 2, 3},
      {"abcd", "", "", 7, 3},
      {"abcd", "", "", -1, 3},
      {"ab", "ab", "", 0, -1},
      {"", "", "", 0, -1},
  };
  for (const CursorCase& c : cases) {
    MenuDef menu;
    build(menu, c.captions);
    // The flags change only after build has sorted the menu, so the array still has the old order
    // when the cursor is set. The call under test then has to carry the cursor from the old order
    // to the new.
    for (MenuDefItem* it : menu.items) {
      char ch = it->caption[0];
      if (c.hidden.find(ch) != std::string::npos) it->disabled = it->hide_if_disabled = true;
      it->unselectable = c.unselectable.find(ch) != std::string::npos;
    }
    MenuState state;
    state.pt = c.pt_before;
    sort_menu_items_keep_cursor(menu, state);
    EXPECT_EQ(state.pt, c.pt_after) << c.captions << " hidden " << c.hidden << " unselectable " << c.unselectable
                                    << " from " << c.pt_before;
  }
}

TEST(MenuOffsets, ScriptsReadAndWriteTheTablesFields) {
  worldtest::WorldScope world;
  MenuDef menu;
  // The field holds 1 in a new menu, and scripts see it less 1. Writing -1 to offset 20
  // accordingly stores 0.
  EXPECT_EQ(read_menu_int(menu, 18), 0);
  write_menu_int(menu, 20, -1);
  EXPECT_EQ(menu.textalign, 0);
  EXPECT_EQ(read_menu_int(menu, 20), -1);
  struct Field {
    int offset;
    std::int32_t* field;
    // How much more the field holds than the number a script writes.
    int stored_plus;
  };
  const Field fields[] = {{12, &menu.boxstyle, 0},   {13, &menu.textcolor, 0},  {14, &menu.maxrows, 0},
                          {16, &menu.offset.x, 0},   {17, &menu.offset.y, 0},   {18, &menu.anchor.x, 1},
                          {19, &menu.anchor.y, 1},   {20, &menu.textalign, 1},  {21, &menu.min_chars, 0},
                          {22, &menu.max_chars, 0},  {23, &menu.bordersize, 0}, {24, &menu.on_close, 0},
                          {25, &menu.esc_menu, 0},   {27, &menu.itemspacing, 0}, {28, &menu.disabled_textcolor, 0}};
  for (const Field& f : fields) {
    // A different number for each offset shows up a write that lands in the wrong field. Offset 18
    // takes 118, stores 119 and reads back 118, while offset 12 stores 112 as it is.
    write_menu_int(menu, f.offset, 100 + f.offset);
    EXPECT_EQ(*f.field, 100 + f.offset + f.stored_plus) << f.offset;
    EXPECT_EQ(read_menu_int(menu, f.offset), 100 + f.offset) << f.offset;
  }
  // The stored value is one more than the written one, which INT32_MAX has no room for. The number
  // must still come back unchanged.
  for (std::int32_t v : {INT32_MAX, INT32_MIN}) {
    write_menu_int(menu, 19, v);
    EXPECT_EQ(read_menu_int(menu, 19), v);
  }
  write_menu_int(menu, 15, 0x7FF | 0x800);
  for (int b = 0; b < kMenuBitCount; b++) EXPECT_TRUE(menu.bits[b]) << b;
  menu.bits[kMenuNoBox] = false;
  // The write set bits 0 to 10 and one more, 0x800, which is not kept. Clearing the one flag then
  // takes 0x10 from 0x7FF.
  EXPECT_EQ(read_menu_int(menu, 15), 0x7EF);
  write_menu_int(menu, 15, 1 << kMenuRememberSelection);
  // A write replaces the whole set, so the flags from before are gone.
  EXPECT_EQ(menu_bits_to_bitset(menu), 1 << kMenuRememberSelection);

  MenuDefItem item;
  std::int32_t* item_fields[] = {&item.type,   &item.subtype,  &item.tag1,     &item.tag2,
                                 &item.settag, &item.togtag,   nullptr,        &item.extra[0],
                                 &item.extra[1], &item.extra[2], &item.col,    &item.disabled_col};
  for (int k = 0; k < 12; k++) {
    int offset = 22 + k;
    // Offset 28 holds the item's bits, which are separate flags and not one integer field, so they
    // are tested on their own below.
    if (!item_fields[k]) continue;
    write_menu_item_int(item, offset, -offset);
    EXPECT_EQ(*item_fields[k], -offset) << offset;
    EXPECT_EQ(read_menu_item_int(item, offset), -offset) << offset;
  }
  // 5 is binary 101: bits 0 and 2 are set, and bit 1, close when activated, is clear.
  write_menu_item_int(item, 28, 5);
  EXPECT_TRUE(item.hide_if_disabled);
  EXPECT_FALSE(item.close_when_activated);
  EXPECT_TRUE(item.skip_close_script);
  EXPECT_EQ(read_menu_item_int(item, 28), 5);
  EXPECT_TRUE(world.sink.empty());

  // Word 25 of the record exists, but no script offset reaches it. The
  // errors are the running script's, at level 5.
  static std::vector<testkit::Message> script_errors;
  // The list is static so that the hook, which captures nothing, can reach it. It outlives the
  // test body and must be emptied if the test runs again.
  script_errors.clear();
  const MessageHooks saved = message_hooks();
  MessageHooks h = saved;
  h.inside_interpreter = [] { return true; };
  h.interpreter_context_name = [] { return std::string(); };
  h.scripterr = [](const std::string& text, ErrorLevel level) { script_errors.push_back({level, text}); };
  set_message_hooks(h);
  // The bad offsets lie just outside the accepted ranges, 12 to 28 for a menu and 22 to 33 for an
  // item, or in the gap at 26. A refused read answers 0 and a refused write leaves the menu's bits
  // as they were.
  const int before = menu_bits_to_bitset(menu);
  EXPECT_EQ(read_menu_int(menu, 26), 0);
  write_menu_int(menu, 11, 5);
  write_menu_int(menu, 29, 5);
  EXPECT_EQ(read_menu_item_int(item, 21), 0);
  write_menu_item_int(item, 34, 1);
  set_message_hooks(saved);
  EXPECT_EQ(menu_bits_to_bitset(menu), before);
  EXPECT_EQ(script_errors,
            (std::vector<testkit::Message>{
                {ErrorLevel::ErrorLine, "read_menu_int: 26 is an invalid integer offset"},
                {ErrorLevel::ErrorLine, "write_menu_int: 11 is an invalid integer offset"},
                {ErrorLevel::ErrorLine, "write_menu_int: 29 is an invalid integer offset"},
                {ErrorLevel::ErrorLine, "read_menu_item_int: 21 is an invalid integer offset"},
                {ErrorLevel::ErrorLine, "write_menu_item_int: 34 is an invalid integer offset"}}));
}

TEST(MenuLoading, FieldsAndItemsByPosition) {
  MenuFiles g;
  // Owner 2 means menu 1, so three of the five records belong to the loaded menu. They stand in
  // the file at positions 1, 0 and 2, and the loader has to put them in order.
  g.write(menu_file(3, "Main menu", 9),
          {{2, "second", 1, 2, 5, 7, 3, 11},
           {1, "other menu", 0},
           {2, "first", 0, 1, 4},
           {0, "free", 2},
           {2, "", 2, 1, 10}});
  MenuDef menu;
  append_menu_item(menu, "stale");
  load_menu_data(game_menu_files(), menu, 1);
  // The text is fetched only if the check fails, and then the sink has at least one message to
  // index.
  EXPECT_TRUE(g.sink.empty()) << g.sink.texts()[0];
  EXPECT_EQ(menu.record, 1);
  EXPECT_EQ(menu.name, "Main menu");
  EXPECT_EQ(menu.boxstyle, 4);
  EXPECT_EQ(menu.textcolor, 12);
  EXPECT_EQ(menu.maxrows, 13);
  EXPECT_EQ(menu_bits_to_bitset(menu), 0x405);
  EXPECT_EQ(menu.offset.x, 15);
  EXPECT_EQ(menu.offset.y, -16);
  // The stored -1, 0 and 1 of anchor x, anchor y and alignment each load one higher, as 0, 1 and
  // 2.
  EXPECT_EQ(menu.anchor.x, 0);
  EXPECT_EQ(menu.anchor.y, 1);
  EXPECT_EQ(menu.textalign, 2);
  EXPECT_EQ(menu.min_chars, 20);
  EXPECT_EQ(menu.max_chars, 21);
  EXPECT_EQ(menu.bordersize, -22);
  EXPECT_EQ(menu.on_close, 23);
  EXPECT_EQ(menu.esc_menu, 24);
  EXPECT_EQ(menu.itemspacing, 26);
  EXPECT_EQ(menu.disabled_textcolor, 27);
  EXPECT_EQ(menu.align.x, 1);
  EXPECT_EQ(menu.draw_count, 0);

  ASSERT_EQ(g.captions(menu), (Order{"first", "second", ""}));
  const MenuDefItem& second = *menu.items[1];
  EXPECT_EQ(second.type, 2);
  EXPECT_EQ(second.subtype, 5);
  EXPECT_EQ(second.tag1, 7);
  // Bits 3 set hide if disabled and close when activated, but not the third flag.
  EXPECT_TRUE(second.hide_if_disabled);
  EXPECT_TRUE(second.close_when_activated);
  EXPECT_FALSE(second.skip_close_script);
  EXPECT_EQ(second.extra[0], 11);
  EXPECT_EQ(second.col, 7);
  EXPECT_EQ(second.disabled_col, 9);
  EXPECT_EQ(second.data, 0);
  EXPECT_EQ(menu.items[2]->subtype, 10);

  // No record has owner 3, so menu 2 has no items and those of menu 1 must be gone. Its box style
  // is 2 + 3 = 5. The reference second must not be used from here on.
  load_menu_data(game_menu_files(), menu, 2, true);
  EXPECT_EQ(menu.boxstyle, 5);
  EXPECT_EQ(menu.itemlist.count, 0);
}

TEST(MenuLoading, RecordsOutOfRangeLeaveTheMenuCleared) {
  MenuFiles g;
  g.write(menu_file(3, "m", 1), {{1, "a", 0}});
  // Gen word 80 is 3, so -1 and 4 are the nearest numbers outside the range. The stale item and
  // the 9 rows show that the menu is cleared even though nothing is loaded.
  for (int record : {-1, 4, 40000}) {
    MenuDef menu;
    append_menu_item(menu, "stale");
    menu.maxrows = 9;
    load_menu_data(game_menu_files(), menu, record);
    EXPECT_EQ(menu.record, -1) << record;
    EXPECT_EQ(menu.maxrows, 0) << record;
    EXPECT_EQ(menu.itemlist.count, 0) << record;
  }
  // Within gen word 80 but past the file's end: zeros.
  MenuDef menu;
  load_menu_data(game_menu_files(), menu, 3);
  EXPECT_EQ(menu.record, 3);
  EXPECT_EQ(menu.boxstyle, 0);
  EXPECT_EQ(menu.anchor.x, 1);
  EXPECT_TRUE(g.sink.empty());
}

TEST(MenuLoading, RepeatedAndMissingPositionsAndTheCountCheck) {
  MenuFiles g;
  // Of two records at the same position the later one wins, so "late" replaces "early". Nothing
  // stands at position 2, which is reported, and the item at 3 is still kept.
  g.write(menu_file(2, "m", 1), {{2, "gap before", 3}, {2, "early", 0}, {2, "late", 0}, {2, "one", 1},
                                 {1, "x", 0}, {1, "x", 1}, {1, "x", 2}, {1, "x", 3}, {1, "x", 4},
                                 {1, "x", 5}, {1, "x", 6}});
  // The file has 11 records, so the last is number 10. The loader reports the wrong 9 and corrects
  // the gen word.
  gen()[81] = 9;
  MenuDef menu;
  load_menu_data(game_menu_files(), menu, 1);
  EXPECT_EQ(g.captions(menu), (Order{"late", "one", "gap before"}));
  EXPECT_EQ(g.sink.texts(),
            (Order{"menuitem.bin record count sanity check failed 9->10",
                   "menu 1 item 2 could not be found in " + g.file("menuitem.bin")}));
  EXPECT_EQ(gen()[81], 10);

  // Half a record over rounds to the nearest whole count.
  Bytes items = item_file({{1, "a", 0}, {1, "b", 1}});
  // 2 * 68 + 34 + 1 = 171 bytes, or 2.51 records, which rounds to 3 and gives 2 as the last
  // number. The third record is zeros, with owner 0, so it adds no item.
  items.resize(items.size() + kItemBytes / 2 + 1, 0);
  ASSERT_TRUE(testkit::write_file(g.file("menuitem.bin"), items));
  g.sink.clear();
  load_menu_data(game_menu_files(), menu, 0);
  EXPECT_EQ(g.sink.texts(), (Order{"menuitem.bin record count sanity check failed 10->2"}));
  EXPECT_EQ(g.captions(menu), (Order{"a", "b"}));
}

TEST(MenuLoading, DamagedFilesReadAsZerosAndCutLengths) {
  MenuFiles g;
  testkit::LimitedRun run = testkit::run_limited_checks([&] {
    // Name length 300 over 20 characters; a record cut after its name.
    Bytes menus = menu_file(2, "abcdefghijklmnopqrstuvwxyz", 300);
    // Record 1 keeps its first 24 bytes, words 0 to 11. The box style in word 11 is the last field
    // present, and the fields after it load as 0, which makes the anchor 1.
    menus.resize(kMenuBytes + 24);
    g.write(menus, {{2, std::string(38, 'c'), 0, 0, 0, 0, 0, 0, 1000},
                    {2, "neg", 1, 0, 0, 0, 0, 0, -5},
                    {2, "zz", 2}});
    MenuDef menu;
    load_menu_data(game_menu_files(), menu, 1);
    EXPECT_EQ(menu.name, "abcdefghijklmnopqrst");
    EXPECT_EQ(menu.boxstyle, 4);
    EXPECT_EQ(menu.textcolor, 0);
    EXPECT_EQ(menu.anchor.x, 1);
    EXPECT_EQ(menu.disabled_textcolor, 0);
    EXPECT_EQ(g.captions(menu), (Order{std::string(38, 'c'), "", "zz"}));

    // A menuitem.bin of one record cut short: its missing words are 0.
    Bytes cut = item_file({{1, "abc", 0, 4, 6}});
    // 46 bytes hold words 0 to 22, so the type 4 is still there and the subtype 6 is lost.
    cut.resize(46);
    EXPECT_TRUE(testkit::write_file(g.file("menuitem.bin"), cut));
    load_menu_data(game_menu_files(), menu, 0);
    EXPECT_EQ(g.captions(menu), (Order{"abc"}));
    EXPECT_EQ(menu.items[0]->type, 4);
    EXPECT_EQ(menu.items[0]->subtype, 0);

    // No menu files at all.
    g.sink.clear();
    EXPECT_TRUE(delete_file(g.file("menuitem.bin")));
    EXPECT_TRUE(delete_file(g.file("menus.bin")));
    load_menu_data(game_menu_files(), menu, 1);
    EXPECT_EQ(menu.record, 1);
    EXPECT_EQ(menu.itemlist.count, 0);
    // The cut file before left 0 in the gen word, as 46 of 68 bytes round to one record. Without a
    // file there are no records, so the last number is -1.
    EXPECT_EQ(g.sink.texts(), (Order{"menuitem.bin record count sanity check failed 0->-1"}));

    // A record size of 0 or 1 byte holds no field: the count is checked
    // and nothing is read.
    ASSERT_TRUE(testkit::write_file(g.file("menuitem.bin"), item_file({{1, "a", 0}})));
    for (int size : {0, 1}) {
      g.set_item_record_size(size);
      g.sink.clear();
      load_menu_data(game_menu_files(), menu, 0);
      EXPECT_EQ(menu.itemlist.count, 0) << size;
    }
    // The size of 1 comes last in the loop: the file's 68 bytes then count as 68 records, the last
    // being 67.
    EXPECT_EQ(gen()[81], kItemBytes - 1);
  });
  EXPECT_TRUE(run.passed()) << run.how;
}

TEST(MenuLoading, PositionsOutsideTheFileAreSkippedNeverIndexed) {
  MenuFiles g;
  // The positions include both ends of the signed 16-bit range. If 32767 counted as the menu's
  // last position, the ones below it would be reported missing, but just the three skips are
  // expected.
  g.write(menu_file(1, "m", 1), {{1, "b", 1}, {1, "neg", -1}, {1, "far", 32767}, {1, "a", 0}, {1, "x", -32768}});
  testkit::LimitedRun run = testkit::run_limited_checks([&] {
    MenuDef menu;
    load_menu_data(game_menu_files(), menu, 0);
    EXPECT_EQ(g.captions(menu), (Order{"a", "b"}));
    EXPECT_EQ(g.sink.texts(), (Order{"menu 0 item record 1 has position -1, skipped",
                                     "menu 0 item record 2 has position 32767, skipped",
                                     "menu 0 item record 4 has position -32768, skipped"}));
  });
  EXPECT_TRUE(run.passed()) << run.how;
}

// Labels, order and punctuation must match the dump's text exactly, because whole lines are
// compared. Anchor and alignment are printed less 1 to give the stored numbers, and "zero" stands
// for word 25, which has no field in the menu.
std::string dump_line_of(const MenuDef& m) {
  const std::pair<const char*, int> fields[] = {
      {"box style", m.boxstyle},       {"text colour", m.textcolor},      {"max rows", m.maxrows},
      {"bits", menu_bits_to_bitset(m)}, {"offset x", m.offset.x},          {"offset y", m.offset.y},
      {"anchor x - 1", m.anchor.x - 1}, {"anchor y - 1", m.anchor.y - 1},  {"align - 1", m.textalign - 1},
      {"min chars", m.min_chars},      {"max chars", m.max_chars},        {"border", m.bordersize},
      {"on-close script", m.on_close}, {"escape menu", m.esc_menu},       {"zero", 0},
      {"item spacing", m.itemspacing}, {"disabled colour", m.disabled_textcolor}};
  std::string out = "menu " + std::to_string(m.record) + ": name '" + m.name + "' (length " +
                    std::to_string(m.name.size()) + ")";
  for (auto [name, value] : fields) out += std::string(", ") + name + " " + std::to_string(value);
  return out;
}

// An item does not give its own position, so the caller passes its index in the array. That agrees
// with the dump as long as the positions run from 0 without a gap.
std::string dump_line_of(const MenuDefItem& it, int position) {
  const std::pair<const char*, int> fields[] = {
      {"position", position},   {"type", it.type},       {"subtype", it.subtype},
      {"tag 1", it.tag1},       {"tag 2", it.tag2},      {"set tag", it.settag},
      {"toggle tag", it.togtag}, {"bits", menu_item_bits_to_bitset(it)}, {"extra 0", it.extra[0]},
      {"extra 1", it.extra[1]}, {"extra 2", it.extra[2]}, {"colour", it.col},
      {"background colour", it.disabled_col}};
  std::string out = "caption '" + it.caption + "'";
  for (auto [name, value] : fields) out += std::string(", ") + name + " " + std::to_string(value);
  return out;
}

// The test game's menu 0 read back against the builder's own dump of the
// two lumps, which it writes from the layout tables alone.
TEST(MenuLoading, TheTestGamesMenuAsItsBuilderDumpsIt) {
  worldtest::WorldScope world;
  const std::string folder = world.dir.file("g");
  ASSERT_EQ(gdtest::build_and_open_game(folder), "");
  testkit::ToolResult dump = testkit::run_tool({"python3", testkit::test_source_dir() + "/gamedata/testgame.py",
                                                "dump", folder + "/menus.bin", folder + "/menuitem.bin"});
  ASSERT_EQ(dump.status, 0) << dump.out;
  std::string menu_line;
  std::vector<std::pair<int, std::string>> item_lines;  // by position
  std::istringstream lines(dump.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("menu 0: ", 0) == 0) menu_line = line;
    const std::string owner = ": owner 0, ";
    std::size_t at = line.find(owner);
    if (line.rfind("record ", 0) != 0 || at == std::string::npos) continue;
    std::string rest = line.substr(at + owner.size());
    std::size_t pos = rest.find(", position ");
    // ", position " is 11 characters long, and stoi stops at the comma after the number. The rest
    // of the line is kept from "caption" on, where dump_line_of also starts.
    item_lines.push_back({std::stoi(rest.substr(pos + 11)), rest});
  }
  // Records may stand in the file in any order, while the loaded items are sorted by position.
  std::sort(item_lines.begin(), item_lines.end());
  // Without this, an empty dump would make the loop below compare nothing.
  ASSERT_FALSE(item_lines.empty());

  MenuDef menu;
  load_menu_data(game_menu_files(), menu, 0);
  EXPECT_EQ(dump_line_of(menu), menu_line);
  ASSERT_EQ(menu.items.size(), item_lines.size());
  for (std::size_t i = 0; i < item_lines.size(); i++)
    EXPECT_EQ(dump_line_of(*menu.items[i], int(i)), item_lines[i].second);
  EXPECT_TRUE(world.sink.empty());
}

TEST(MenuHooks, PlanksAndTheVolumeMenuAskTheMenus) {
  MenuFiles g;
  install_game_hooks();
  MenuDef menu;
  build(menu, "abcde", "c");
  menu.maxrows = 3;
  MenuState state;
  state.pt = 2;
  // The array is a b d e c with four visible, so the last index is 3. Three rows give a size of 2,
  // one less than the number of rows, and the cursor stays at 2.
  init_menu_state_for_menu(state, &menu);
  EXPECT_EQ(state.last, 3);
  EXPECT_EQ(state.size, 2);
  EXPECT_EQ(state.pt, 2);
  EXPECT_EQ(menu.items[2]->caption, "d");

  g.write(menu_file(1, "m", 1), {{1, "", 0, 1, 4, 0, 1}, {1, "Go", 1, 4, 7}});
  Menu0Look look;
  // The look is no plain copy of the records: the file has 20 for min chars and 4 for the first
  // subtype, while the look answers 10 and 18.
  load_menu0_look(look);
  EXPECT_EQ(look.box_style, 3);
  EXPECT_EQ(look.text_colour, 12);
  EXPECT_TRUE(look.first_option_bit);
  EXPECT_EQ(look.border, -22);
  EXPECT_EQ(look.text_alignment, 2);
  EXPECT_EQ(look.min_chars, 10);
  ASSERT_EQ(look.items.size(), 2u);
  EXPECT_EQ(look.items[0].subtype, 18);

  reset_game_floor_state();
  // The menu still has four visible items. The answer is 0 because the reset took away the
  // installed hook.
  EXPECT_EQ(plank_hooks().count_visible_menu_items(&menu), 0);
}

}  // namespace
