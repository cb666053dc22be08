/*
 * Answers the names a game defines, falling back to built-in ones. load_global_strings fills a
 * byte table shared by the lookups through short_name_from_table, so it has to run before the stat
 * and element names are asked for if the game's own texts are wanted. Button names, the title and
 * the non-elemental flags come from the general RELOAD document instead, and song names from
 * songdata.bin. Platform queries and the loading of menu 0 go through hooks that other modules
 * install.
 */
#include "gamedata/names.h"

#include <algorithm>

#include "core/fileio.h"
#include "core/filelayer.h"
#include "core/messages.h"
#include "core/records.h"
#include "gamedata/general.h"
#include "gamedata/heroes.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "storage/reload.h"
#include "storage/reload_ext.h"

using namespace RELOAD;

namespace {

constexpr int kSlotBytes = 11;

std::string g_global_strings;
std::vector<std::string> g_statnames;
std::array<std::int32_t, 64> g_non_elemental{};
NameHooks g_name_hooks;

struct StatSlot {
  int slot;
  const char* default_name;
};
// By stat number.
constexpr StatSlot kStatSlots[12] = {{0, "HP"},    {1, "MP"},    {2, "Atk"},   {3, "Aim"},
                                     {5, "Def"},   {6, "Dodge"}, {29, "Magic"}, {30, "Will"},
                                     {8, "Speed"}, {7, "Ctr"},   {31, "MP~"},  {4, "Hits"}};

bool ask(bool (*query)()) { return query && query(); }

}  // namespace

void load_global_strings() {
  int fnum = 0;
  if (OPENFILE(game_lump("stt"), FOR_BINARY | ACCESS_READ, fnum) != 0) return;
  OpenedFile file(fnum);
  const std::int64_t length = file_length(fnum);
  if (length <= 0) return;
  std::string bytes(static_cast<std::size_t>(length), '\0');
  // Cut to the bytes really read, so that the size test in short_name_from_table counts no
  // padding.
  bytes.resize(file_read(fnum, bytes.data(), bytes.size()));
  g_global_strings = std::move(bytes);
}

std::string short_name_from_table(std::int32_t slot, const std::string& default_text, std::int32_t max_length) {
  if (slot < 0) return default_text;
  const std::int64_t at = std::int64_t(slot) * kSlotBytes;
  // Slot 2 has its length byte at 22 and its text from 23, so the table needs at least 24 bytes. A
  // slot that is present with length 0 gives an empty name, not the default.
  if (std::int64_t(g_global_strings.size()) <= at + 1) return default_text;
  // Read as unsigned, so a byte of 200 is a large length to be cut to max_length and not a
  // negative one.
  std::int64_t length = static_cast<unsigned char>(g_global_strings[at]);
  length = std::max<std::int64_t>(0, std::min<std::int64_t>(length, max_length));
  return g_global_strings.substr(at + 1, length);
}

void get_stat_names(std::vector<std::string>& names) {
  names.assign(12, "");
  for (int i = 0; i < 12; i++) names[i] = short_name_from_table(kStatSlots[i].slot, kStatSlots[i].default_name, 10);
  // Kept as a copy: after another load_global_strings, battle_statnames goes on giving these names
  // until get_stat_names runs again.
  g_statnames = names;
}

void get_element_names(std::vector<std::string>& names) {
  // A script may write word 89; no game has more elements than a hero holds.
  const int count = std::clamp(gen()[89], 0, kMaxElements);
  names.assign(count, "");
  for (int k = 0; k < count; k++) {
    std::string fallback = "Element" + std::to_string(k + 1);
    // The fallback is itself looked up in single slots: elements 0-7 in slots 17-24, and 8-15 in
    // slots 9-16 with "-killer" added. Without a table, element 8 becomes "EnemyType8-killer" cut
    // to 14 characters, "EnemyType8-kil". From 16 on it is plain "Element17" and so forth.
    if (k <= 7) {
      fallback = short_name_from_table(k + 17, fallback, 10);
    } else if (k <= 15) {
      fallback = (short_name_from_table(k + 1, "EnemyType" + std::to_string(k), 10) + "-killer").substr(0, 14);
    }
    // The element's own name can have 14 characters, more than one slot holds, so each name takes
    // two slots: element 3 is at slot 180.
    names[k] = short_name_from_table(174 + 2 * k, fallback, 14);
  }
}

std::string battle_statnames(std::int32_t n) {
  static const char* const kRegisters[4] = {"poison register", "regen register", "stun register", "mute register"};
  if (n >= 0 && n <= 11) {
    // Fills the kept names on first use, for callers that come before get_stat_names.
    if (g_statnames.size() < 12) {
      std::vector<std::string> names;
      get_stat_names(names);
    }
    return g_statnames[n];
  }
  if (n >= 12 && n <= 15) return kRegisters[n - 12];
  showerror_at_caller("battle_statnames: Invalid stat " + std::to_string(n), false, false);
  return "";
}

std::string get_song_name(std::int32_t song, bool with_number) {
  if (song == -1) return "-none-";
  std::string prefix = with_number ? std::to_string(song) + " " : "";
  // Other negative numbers have no record to read, so the answer is just the number prefix, or
  // empty without one.
  if (song < 0) return prefix;
  // Zero-filled and at least 16 words long, even when the record size in force is smaller.
  std::vector<int> buffer(std::max(16, record_last_word(binSONGDATA) + 1), 0);
  loadrecord_from_file(buffer, workingdir_file("songdata.bin"), 16, song, true, false);
  return prefix + int_array_packed_string(buffer, 0, 30);
}

void add_default_buttonnames(ReloadNode* root) {
  ReloadNode* node = ChildByName(root, "buttonnames");
  if (!node) node = SetChildNull(root, "buttonnames");
  if (!node) return;
  // The new nodes carry a code but no platform texts, so get_buttonname_code falls back to the
  // built-in names for them. Codes already there are not looked for: a second call on the same
  // root adds a second set.
  for (int code = 0; code <= 2; code++) AppendChildInteger(node, "code", code);
}

std::string default_button_name_for_platform(const std::string& platform_key, std::int32_t code) {
  static const char* const kKeys[4] = {"keyboard", "touchscreen", "ouya", "console"};
  // Rows are codes 0-2 and columns follow the order of kKeys, so both tables must change together.
  static const char* const kNames[3][4] = {{"Arrow Keys", "D-Pad", "D-Pad", "D-Pad"},
                                           {"ENTER", "(A)", "(O)", "(A)"},
                                           {"ESC", "(B)", "(A)", "(B)"}};
  if (code < 0 || code > 2) return "";
  for (int k = 0; k < 4; k++) {
    if (platform_key == kKeys[k]) return kNames[code][k];
  }
  debug_at_errlvl(ErrorLevel::LogOnly, "default_button_name_for_platform: Unknown platform key " + platform_key + " " +
              std::to_string(code));
  return "";
}

std::string get_buttonname_code(std::int32_t code) {
  ReloadNode* node = ChildByName(get_general_reld(), "buttonnames");
  if (node) {
    // The children have to be loaded before they can be walked.
    LoadNodeChildren(node, false);
    for (ReloadNode* child = FirstChildNode(node); child; child = NextSiblingNode(child)) {
      if (NodeName(child) != "code") {
        debug_at_errlvl(ErrorLevel::DebugLine,
                        "loading:4774, in get_buttonname_code: unexpected node root_node:/buttonnames/" +
                            NodeName(child));
        continue;
      }
      if (NodeInteger(child) != code) continue;
      std::string key;
      // The console test comes first, and ouya is asked about only within it. A platform that
      // answers yes to both console and mobile therefore gets a console name.
      if (ask(g_name_hooks.platform_is_console)) {
        key = ask(g_name_hooks.running_on_ouya) ? "ouya" : "console";
      } else {
        key = ask(g_name_hooks.running_on_mobile) ? "touchscreen" : "keyboard";
      }
      return ChildString(child, key, default_button_name_for_platform(key, code));
    }
  }
  // Codes above 2 have no default node, so their absence is not reported.
  if (code <= 2) {
    debug_at_errlvl(ErrorLevel::DebugLine,
                    "get_buttonname_code: no code node exists for ${B" + std::to_string(code) + "}");
  }
  return "";
}

std::string get_title_text() {
  return NodeValueString(EXT::NodeByPath(get_general_reld(), "/title_options/titletext", true));
}

void load_non_elemental_elements(std::array<std::int32_t, 64>& flags) {
  // Cleared before anything can fail, so the caller's old flags do not survive a missing node.
  flags.fill(0);
  ReloadNode* node = GetOrCreateChild(get_general_reld(), "elementals");
  if (!node) return;
  LoadNodeChildren(node, false);
  for (ReloadNode* child = FirstChildNode(node); child; child = NextSiblingNode(child)) {
    if (NodeName(child) != "element") {
      debug_at_errlvl(ErrorLevel::DebugLine,
                      "loading:5371, in load_non_elemental_elements: unexpected node elementals:/" + NodeName(child));
      continue;
    }
    const std::int64_t e = NodeInteger(child);
    // The index must fit the 64 flags; other element numbers are passed over silently.
    if (e < 0 || e > 63) continue;
    if (NodeInteger(GetOrCreateChild(child, "non_elemental")) != 0) flags[e] = -1;
  }
}

void load_menu0_look(Menu0Look& menu) {
  // Menu 0 is loaded into a scratch look so that its own items and minimum width don't reach the
  // caller's menu; just the five look fields at the end are copied.
  Menu0Look scratch;
  const GameSession& game = game_session();
  if (!game.working_folder.empty() && !game.archinym.empty() && g_name_hooks.load_menu_data) {
    g_name_hooks.load_menu_data(workingdir_file("menus.bin"), workingdir_file("menuitem.bin"), scratch, 0);
  }
  for (std::int32_t subtype : {18, 19}) {
    Menu0Look::Item item;
    item.type = 1;
    item.subtype = subtype;
    item.hide_when_disabled = false;
    // Items are appended to what the menu already holds, so pass a menu with no items to end up
    // with exactly these two.
    menu.items.push_back(item);
  }
  menu.min_chars = 10;
  menu.box_style = scratch.box_style;
  menu.text_colour = scratch.text_colour;
  menu.first_option_bit = scratch.first_option_bit;
  menu.border = scratch.border;
  menu.text_alignment = scratch.text_alignment;
}

std::array<std::int32_t, 64>& non_elemental_elements() { return g_non_elemental; }

void set_name_hooks(const NameHooks& hooks) { g_name_hooks = hooks; }
const NameHooks& name_hooks() { return g_name_hooks; }

void reset_names_state() {
  g_global_strings.clear();
  g_statnames.clear();
  g_non_elemental.fill(0);
  // The hooks go too, so set_name_hooks must be called again after a reset.
  g_name_hooks = NameHooks{};
}
