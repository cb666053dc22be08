/*
 * Works out the text a menu item shows and looks up menu names. get_menu_item_caption takes the
 * item's own caption or one derived from its type, adds the editing marks, expands the codes and
 * cuts the result last. An item that opens another menu gets its caption through get_menu_name,
 * which keeps names in a small cache shared by all callers and emptied when the data generation
 * changes.
 */
#include "menus/menu_captions.h"

#include <array>
#include <vector>

#include "game/data_generation.h"
#include "gamedata/general.h"
#include "gamedata/names.h"
#include "menus/ellipsize.h"
#include "script/insertcodes.h"
#include "script/scriptnames.h"

namespace {

// string_slot and max_length go with fallback to short_name_from_table; edit_suffix is added only
// in edit mode.
struct BuiltinCaption {
  std::int32_t subtype;
  const char* fallback;
  std::int32_t string_slot;
  std::int32_t max_length;
  const char* edit_suffix;
};

// Subtype 6 (order or team) is worked out apart.
constexpr std::array<BuiltinCaption, 18> kBuiltins{{
    {0, "Items", 60, 10, ""},
    {1, "Spells", 61, 10, ""},
    {2, "Status", 62, 10, ""},
    {3, "Equip", 63, 10, ""},
    {4, "Order", 64, 10, ""},
    {5, "Team", 65, 10, ""},
    {7, "Map", 68, 10, " [if allowed by map]"},
    {8, "Save", 66, 10, " [if allowed by map]"},
    {9, "Load", 322, 20, ""},
    {10, "Quit", 67, 10, ""},
    {11, "Volume", 69, 10, " [menu]"},
    {12, "Map", 68, 10, ""},
    {13, "Save", 66, 10, ""},
    {14, "Margins", 308, 10, " [if available]"},
    {16, "Windowed", 314, 20, " [if fullscreen]"},
    {17, "Fullscreen", 316, 20, " [if windowed]"},
    {18, "Music", 318, 20, ""},
    {19, "Sound", 320, 20, ""},
}};

const BuiltinCaption* builtin(std::int32_t subtype) {
  static constexpr BuiltinCaption order{6, "Order", 64, 10, " [general bitset]"};
  static constexpr BuiltinCaption team{6, "Team", 65, 10, " [general bitset]"};
  // General bitset 5 decides between the two at each call, so the caption follows the setting.
  if (subtype == 6) return read_general_bitset(5) ? &team : &order;
  for (const BuiltinCaption& b : kBuiltins)
    if (b.subtype == subtype) return &b;
  // Null for a subtype without a row, such as 15; callers must test for it.
  return nullptr;
}

std::string kind_caption(const MenuDefItem& item) {
  switch (item.type) {
    case 1: {
      const BuiltinCaption* b = builtin(item.subtype);
      return b ? short_name_from_table(b->string_slot, b->fallback, b->max_length) : std::string();
    }
    case 2: {
      // A menu without a name shows its number instead: "Menu 7".
      std::string name = get_menu_name(item.subtype);
      return name.empty() ? "Menu " + std::to_string(item.subtype) : name;
    }
    case 3: return "Text Box " + std::to_string(item.subtype);
    case 4: return scriptname(item.subtype);
    default: return std::string();
  }
}

// An empty text counts as blank too, as nothing but blanks is found in it.
bool blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

struct CachedName {
  std::int32_t record;
  std::string name;
};

constexpr std::size_t kCachedNames = 32;

struct NameCache {
  std::uint64_t generation = 0;
  std::vector<CachedName> names;
  std::size_t next = 0;  // the slot a full cache gives up next
};

NameCache& name_cache() {
  static NameCache cache;
  return cache;
}

}  // namespace

std::string get_menu_item_caption(const MenuDefItem& item, const MenuDef& menu) {
  std::string caption = item.caption.empty() ? kind_caption(item) : item.caption;
  // The marks go on before the cut, so they use up part of max_chars.
  if (menu.edit_mode) {
    if (blank(caption)) caption = "[BLANK]";
    if (item.disabled && item.hide_if_disabled) caption += " [hidden]";
    if (item.type == 1)
      if (const BuiltinCaption* b = builtin(item.subtype)) caption += b->edit_suffix;
  }
  expand_text_codes(caption, 0, -1);
  if (menu.max_chars > 0) {
    // Right-aligned text loses its front and keeps its end; other alignments keep the start.
    const bool keep_end = menu.textalign == 2;
    const auto chars = static_cast<std::size_t>(menu.max_chars);
    if (menu.caption_markup) {
      // The limit becomes pixels at 8 to a character, 80 for a max_chars of 10, so that markup
      // tags do not use it up.
      const std::int32_t width = menu.max_chars * 8;
      caption = keep_end ? ellipsize_text(caption, width, false, true, 0)
                         : ellipsize_text_keep_start(caption, width, false, true, 0);
    } else if (caption.size() > chars) {
      caption = keep_end ? caption.substr(caption.size() - chars) : caption.substr(0, chars);
    }
  }
  return caption;
}

std::string get_menu_name(std::int32_t record) {
  NameCache& cache = name_cache();
  // New data makes the old names stale, so the whole cache goes before the search.
  if (cache.generation != data_generation()) {
    cache = NameCache{};
    cache.generation = data_generation();
  }
  for (const CachedName& c : cache.names)
    if (c.record == record) return c.name;
  MenuDef menu;
  load_menu_data(game_menu_files(), menu, record, true);
  // An empty name is not kept, so an unnamed menu is loaded again on each call.
  if (!menu.name.empty()) {
    if (cache.names.size() < kCachedNames) {
      cache.names.push_back({record, menu.name});
    } else {
      // A full cache is overwritten in turn: the 33rd name takes slot 0, the 34th slot 1, and
      // after slot 31 it starts over.
      cache.names[cache.next] = {record, menu.name};
      cache.next = (cache.next + 1) % kCachedNames;
    }
  }
  return menu.name;
}

void reset_menu_name_cache() { name_cache() = NameCache{}; }
