// Lookup codes: a slice's Lookup names its role so that code and scripts can
// find it in a tree a game author may have edited. Negative codes are the
// engine's own and have fixed names; positive codes are the game's, named
// by the lines of slicelookup.txt in the working folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Slice;

// The codes the engine's own trees carry and the screens look for.
namespace lookup {
constexpr std::int32_t root = -100000;
constexpr std::int32_t textbox_text = -100001;
constexpr std::int32_t textbox_portrait = -100002;
constexpr std::int32_t textbox_choice0 = -100003;
constexpr std::int32_t textbox_choice1 = -100004;
constexpr std::int32_t script_layer = -100005;
constexpr std::int32_t textbox_layer = -100006;
constexpr std::int32_t string_layer = -100007;
constexpr std::int32_t maproot = -100008;
constexpr std::int32_t obsolete_overhead = -100009;
constexpr std::int32_t walkabout_layer = -100010;
constexpr std::int32_t hero_layer = -100011;
constexpr std::int32_t npc_layer = -100012;
constexpr std::int32_t walkabout_sprite = -100013;
constexpr std::int32_t walkabout_shadow = -100014;
constexpr std::int32_t backdrop = -100015;
constexpr std::int32_t textbox_box = -100016;
constexpr std::int32_t textbox_portrait_box = -100017;
constexpr std::int32_t textbox_choice_box = -100018;
constexpr std::int32_t textbox_root = -100019;
constexpr std::int32_t map_overlay = -100020;
constexpr std::int32_t reserve = -100021;
constexpr std::int32_t map_layer0 = -101000;
constexpr std::int32_t status_portrait = -102000;
constexpr std::int32_t status_walkabout = -102001;
constexpr std::int32_t status_battlesprite = -102002;
constexpr std::int32_t status_page_select = -102003;
constexpr std::int32_t status_statlist = -102004;
constexpr std::int32_t status_hide_if_no_mp = -102005;
constexpr std::int32_t status_hide_if_no_lmp = -102006;
constexpr std::int32_t status_hide_if_max_lev = -102007;
constexpr std::int32_t plank_holder = -102008;
constexpr std::int32_t status_hide_if_no_portrait = -102009;
constexpr std::int32_t item_itemlist = -102010;
constexpr std::int32_t item_exitbutton = -102011;
constexpr std::int32_t item_sortbutton = -102012;
constexpr std::int32_t item_trashbutton = -102013;
constexpr std::int32_t plank_menu_selectable = -102014;
constexpr std::int32_t spell_listlist = -102015;
constexpr std::int32_t spell_spelllist = -102016;
constexpr std::int32_t spell_hide_if_no_list = -102017;
constexpr std::int32_t spell_cancelbutton = -102018;
constexpr std::int32_t virtual_keyboard_button = -102019;
constexpr std::int32_t virtual_keyboard_buttontext = -102020;
constexpr std::int32_t virtual_keyboard_shift = -102021;
constexpr std::int32_t virtual_keyboard_symbols = -102022;
constexpr std::int32_t virtual_keyboard_select = -102023;
constexpr std::int32_t virtual_keyboard_entrytext = -102024;
constexpr std::int32_t virtual_keyboard_del = -102025;
constexpr std::int32_t virtual_keyboard_enter = -102026;
constexpr std::int32_t shop_buy_info_panel = -102027;
constexpr std::int32_t status_hide_if_no_hp = -102028;
constexpr std::int32_t pathfind_dest_display = -102100;
}  // namespace lookup

// What an insert-code expansion is handed: the caller's callback, called
// for every code found with the code's text (between "${" and "}") and the
// replacement chosen so far, and the caller's own values for it.
struct InsertCodeArgs;
using SliceInsertCodeCallback = void (*)(const std::string& code, std::string& text, const InsertCodeArgs& args);
struct InsertCodeArgs {
  SliceInsertCodeCallback callback = nullptr;
  void* data = nullptr;
  std::int32_t arg0 = 0;
  std::int32_t arg1 = 0;
};

// What the lookup codes ask of the built-in tools and the script engine.
struct SliceLookupHooks {
  // The lines of a text file, each with its backslash codes decoded; none
  // for a missing file. Default: the lines as they are.
  void (*decoded_lines_from_file)(std::vector<std::string>& lines, const std::string& file) = nullptr;
  // The text with its insert codes replaced. Default: the text unchanged.
  std::string (*expand_insert_codes)(const std::string& text, const InsertCodeArgs& args) = nullptr;
};
void set_slice_lookup_hooks(const SliceLookupHooks& hooks);
const SliceLookupHooks& slice_lookup_hooks();
void reset_slice_lookup_state();

// The name of a code: "" for 0; a built-in code's name; a positive code's
// line of slicelookup.txt (read at every call) when it has a non-empty one;
// else "Lookup" and the code with fallback, "" without.
std::string SliceLookupCodename(std::int32_t code, bool fallback = true);
// "[nullptr]" for a null slice.
std::string SliceLookupCodenameOf(Slice* sl, bool fallback = true);

// The first slice of root's subtree, root included, in pre-order, with that
// code and, unless slicetype is -1, that type; with startafter, the search
// goes on after that slice. Null for code 0.
Slice* LookupSlice(std::int32_t code, Slice* root, std::int32_t slicetype = -1, Slice* startafter = nullptr);
// As LookupSlice, but a missing slice is logged and made as root's last
// child (a Container for slicetype -1), so screens built from a collection
// that lacks it still work.
Slice* LookupSliceSafe(std::int32_t code, Slice* root, std::int32_t slicetype = -1);

// hide -1 hides every slice of the subtree with that code, 0 shows them.
void HIDE_SLICES_BY_LOOKUP_CODE(Slice* root, std::int32_t code, std::int32_t hide);
// Every Sprite slice of the subtree with that code shows that sprite.
void SET_SPRITES_BY_LOOKUP_CODE(Slice* root, std::int32_t code, std::int32_t spritetype, std::int32_t record,
                                std::int32_t palette);
// The Text slices below root (root itself is not expanded) get their
// unexpanded text (kept as s_orig) with every insert code replaced; a
// "plank holder" subtree is left for its own plank to expand.
void EXPAND_SLICE_TEXT_INSERT_CODES(Slice* root, const InsertCodeArgs& args);
