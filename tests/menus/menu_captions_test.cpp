/*
 * Checks which caption a menu item shows and how menu names are cached. Each test builds a game
 * folder holding record sizes, global texts and menu records, then asks for captions through a
 * throwaway item and menu. The same item is read in play and in the editing view, where bracketed
 * notes are added. The cache test rewrites the menu file and shows that old names last until the
 * data generation is renewed.
 */
#include "menus/menu_captions.h"

#include <gtest/gtest.h>

#include "game/data_generation.h"
#include "game/world_test_util.h"
#include "gamedata/gamedata_test_util.h"
#include "gamedata/general.h"
#include "gamedata/names.h"
#include "gamedata/recordfiles.h"
#include "graphics/text_test_util.h"
#include "menus/menus_floor.h"

namespace {

using testkit::Bytes;

// The game folder with menus.bin records of the given names and an .stt
// whose slots 64-66 say "Ordo", "Crew" and "Store" (the slots before them
// empty, those after them missing); block fonts, 8 pixels a character.
struct CaptionGame : worldtest::WorldScope {
  // The global texts are loaded only after their file is written, and the size cache is cleared
  // after binsize.bin is, so that later lookups work from the new files.
  CaptionGame() {
    reset_menus_floor_state();
    Bytes sizes;
    for (int kind = 0; kind < kBinsizeKinds; kind++) testkit::put_le16(sizes, std::uint16_t(curbinsize(kind)));
    EXPECT_TRUE(testkit::write_file(file("binsize.bin"), sizes));
    clear_binsize_cache();
    Bytes stt;
    for (int slot = 0; slot <= 66; slot++) {
      const std::string text = slot == 64 ? "Ordo" : slot == 65 ? "Crew" : slot == 66 ? "Store" : "";
      stt.push_back(std::uint8_t(text.size()));
      for (int i = 0; i < 10; i++) stt.push_back(i < int(text.size()) ? std::uint8_t(text[std::size_t(i)]) : 0);
    }
    EXPECT_TRUE(testkit::write_file(file(game_session().archinym + ".stt"), stt));
    load_global_strings();
    texttest::use_block_fonts();
  }
  ~CaptionGame() { reset_menus_floor_state(); }
  // Each record holds the name's length in its first byte and the characters from its third. The
  // names must fit their record, as nothing here cuts them. gen()[80] becomes the highest record
  // number, so three names give 2.
  void menus(const std::vector<std::string>& names) {
    const std::size_t size = std::size_t(curbinsize(5));
    Bytes b(names.size() * size, 0);
    for (std::size_t r = 0; r < names.size(); r++) {
      b[r * size] = std::uint8_t(names[r].size());
      for (std::size_t i = 0; i < names[r].size(); i++) b[r * size + 2 + i] = std::uint8_t(names[r][i]);
    }
    ASSERT_TRUE(testkit::write_file(file("menus.bin"), b));
    gen()[80] = int(names.size()) - 1;
  }
};

struct Item {
  std::string caption;
  int type, subtype;
  bool hidden = false;  // disabled and hidden when disabled
};

// Builds a fresh item on each call, so nothing carries over between the play and editing readings.
std::string caption_of(const Item& it, const MenuDef& menu) {
  MenuDefItem item;
  item.caption = it.caption;
  item.type = it.type;
  item.subtype = it.subtype;
  item.disabled = item.hide_if_disabled = it.hidden;
  return get_menu_item_caption(item, menu);
}

TEST(MenuItemCaption, ByKindInPlayAndInTheEditingView) {
  CaptionGame game;
  game.menus({"Main", "", "", "Shop"});
  struct Case {
    Item item;
    const char* play;
    const char* editing;
  };
  // An item's own caption wins. Otherwise type 1 takes its global text, and its built-in word only
  // where the table has no such slot; a slot that exists but is empty stays empty. Type 2 uses the
  // menu's name and falls back to its number when the name is empty or the record is absent. In
  // the editing view an empty or all-space caption reads [BLANK].
  for (const Case& c : {
           Case{{"Own", 1, 8}, "Own", "Own [if allowed by map]"},
           Case{{"", 1, 8}, "Store", "Store [if allowed by map]"},
           Case{{"", 1, 0}, "", "[BLANK]"},  // slot 60 is there and empty
           Case{{"", 1, 9}, "Load", "Load"},  // slot 322 is past the table
           Case{{"", 1, 11}, "Volume", "Volume [menu]"},
           Case{{"", 1, 14}, "Margins", "Margins [if available]"},
           Case{{"", 1, 16}, "Windowed", "Windowed [if fullscreen]"},
           Case{{"", 1, 17}, "Fullscreen", "Fullscreen [if windowed]"},
           Case{{"", 1, 19}, "Sound", "Sound"},
           Case{{"", 1, 15}, "", "[BLANK]"},
           Case{{"", 1, 6}, "Ordo", "Ordo [general bitset]"},
           Case{{"", 2, 3}, "Shop", "Shop"},
           Case{{"", 2, 1}, "Menu 1", "Menu 1"},
           Case{{"", 2, 9}, "Menu 9", "Menu 9"},
           Case{{"", 3, 4}, "Text Box 4", "Text Box 4"},
           Case{{"", 4, 7}, "[id 7]", "[id 7]"},
           Case{{"   ", 0, 0}, "   ", "[BLANK]"},
           Case{{"Gone", 0, 0, true}, "Gone", "Gone [hidden]"},
           Case{{"", 5, 1}, "", "[BLANK]"},
       }) {
    MenuDef menu;
    EXPECT_EQ(caption_of(c.item, menu), c.play) << c.item.type << " " << c.item.subtype;
    menu.edit_mode = true;
    EXPECT_EQ(caption_of(c.item, menu), c.editing) << c.item.type << " " << c.item.subtype;
  }
  // Bit 5 switches subtype 6 from the text in slot 64 to the one in slot 65.
  gen()[101] |= 1 << 5;
  MenuDef menu;
  EXPECT_EQ(caption_of({"", 1, 6}, menu), "Crew");
}

TEST(MenuItemCaption, CutToMaxCharsByAlignment) {
  CaptionGame game;
  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  struct Case {
    int textalign;
    bool markup;
    std::string caption, expected;
  };
  // Alignment 2 keeps the end of a long caption, 0 and 1 its start. With markup the limit counts
  // visible characters only: "ab" and eight letters make 10, the colour tag between them is free,
  // and closing tags are added after the cut.
  for (const Case& c : {Case{2, false, thirty, "uvwxyz0123"}, Case{0, false, thirty, "abcdefghij"},
                        Case{1, false, thirty, "abcdefghij"}, Case{2, false, "short", "short"},
                        Case{2, true, thirty, "uvwxyz0123"},
                        Case{0, true, "ab${K5}" + thirty, "ab${K5}abcdefgh${K-1}${KB-1}${F-1}"},
                        Case{2, true, "ab${K5}cd", "ab${K5}cd"}}) {
    MenuDef menu;
    menu.max_chars = 10;
    menu.textalign = c.textalign;
    menu.caption_markup = c.markup;
    EXPECT_EQ(caption_of({c.caption, 0, 0}, menu), c.expected) << c.textalign << c.markup;
  }
}

// Name 1 was read before the file changed and keeps its old text. Name 2 was beyond the old
// records and is read from the new file at once. Renewing the generation makes name 1 fresh again.
TEST(MenuName, CachedForTheDataGeneration) {
  CaptionGame game;
  game.menus({"Main", "Shop"});
  EXPECT_EQ(get_menu_name(1), "Shop");
  EXPECT_EQ(get_menu_name(-1), "");
  // Numbers below zero or past the last record give an empty name.
  EXPECT_EQ(get_menu_name(5), "");
  game.menus({"Main", "Inn", "Bar"});
  EXPECT_EQ(get_menu_name(1), "Shop");
  EXPECT_EQ(get_menu_name(2), "Bar");
  renew_data_generation();
  EXPECT_EQ(get_menu_name(1), "Inn");
  // More names than the cache holds still answer each by its record.
  std::vector<std::string> names;
  for (int r = 0; r < 40; r++) names.push_back("M" + std::to_string(r));
  game.menus(names);
  renew_data_generation();
  // The second pass asks again for names that later ones may have displaced from the cache, which
  // must not yield another record's text.
  for (int pass = 0; pass < 2; pass++)
    for (int r = 0; r < 40; r++) EXPECT_EQ(get_menu_name(r), names[std::size_t(r)]) << r;
}

}  // namespace
