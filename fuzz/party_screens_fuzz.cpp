// The party screens on a small game made of the input: item, attack and
// hero records (each hero's battle-menu node among them), the party, the
// inventory and general words. Every sort mode sorts the inventory; the
// item screen's planks, the equipment lists and previews, the spell lists'
// grids and the status screen's insert codes are built and asked for
// directly; then the screens the input chooses (items, equipment, spells,
// status, order, team, the target picker) run one after another on 50
// frames of scripted keys and mouse, after which Esc is tapped until each
// one closes. A screen still open 400 frames past the script fails.
// Input, field after field (missing bytes read as 0):
//   items: a count (% 9), per item a name (a length % 12 and its bytes) and
//     a count of patches (% 24), each a word (one byte, % the record) and a
//     value;
//   attacks: a count (% 7), per attack a name and patches of 2-byte words;
//   heroes: a count (% 5), per hero a name, four list names and kinds,
//     spell slots, elemental multipliers, hero bits, a default weapon,
//     stats and its battle-menu node (a byte of 128 or more replaces the
//     default menus by children "menu" or "foo" of kind "spells", "weapon"
//     or "items", with a value or none);
//   general words (the inventory 24 slots unless word 85 is set, the
//     record counts those above): a count (% 24), then per word 2 bytes of
//     index (% the general data) and a value;
//   party: a count (% 8), per hero its slot (% 41), id, name, stats,
//     equipment, level MP, level, experience, default weapon, spell lists,
//     lock and rename bits, elemental multipliers;
//   inventory: a count (% 32), per slot its number (2 bytes % 600), item
//     and count;
//   options: bit 0 mouse menus, bit 1 a plank collection file without
//     planks, bit 2 an item screen collection without its list;
//   the screens to run (a bit each) and three values for their arguments;
//   the script: 50 frames of 2 bytes, a key (the low 4 bits index kKeys,
//     bit 4 the left button, bit 5 the right) and the pointer (x in the low
//     4 bits, y in the high 4, steps of 20 and 12 pixels).
// A value byte s is an edge value of kEdges below 32, else s - 128 below
// 224, else the next 4 bytes as a little-endian int.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/filelayer.h"
#include "fuzz_files.h"
#include "game/game_floor.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/party/hero_spells.h"
#include "game/party/party.h"
#include "game/state/inventory.h"
#include "gamedata/attacks.h"
#include "gamedata/heroes.h"
#include "gamedata/items.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/uicolors.h"
#include "graphics/input/input_sampling.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/backendprocs.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "graphics/pages/window.h"
#include "graphics/sprites/spritefiles.h"
#include "graphics/text/default_font.h"
#include "graphics/text/fonts.h"
#include "menus/menus_floor.h"
#include "screens/equip_lists.h"
#include "screens/equip_menu.h"
#include "screens/hero_swap_menu.h"
#include "screens/item_screen.h"
#include "screens/item_screen_sort.h"
#include "screens/screens_floor.h"
#include "screens/spells_menu.h"
#include "screens/status_screen.h"
#include "screens/target_picker.h"
#include "script/insertcodes.h"
#include "slices/slice.h"
#include "slices/slice_collections.h"
#include "slices/slice_lookup.h"
#include "slices/slice_persist.h"
#include "slices/slice_types.h"
#include "storage/reload.h"
#include "world_game.h"

namespace {

using fuzzfiles::check;
using fuzzworld::Reader;

constexpr std::int32_t kEdges[32] = {0,      1,     -1,    2,      3,         5,         7,     8,
                                     11,     12,    23,    24,     40,        41,        50,    99,
                                     100,    255,   -100,  599,    600,       -5,        32767, -32768,
                                     65535,  1000,  9999,  100000, INT32_MAX, INT32_MIN, -2,    kStatCount};
constexpr int kItemWords = 240;
constexpr int kFrames = 50, kGiveUp = 400;
// None, Up, Down, Left, Right, Enter, Esc, Space, PgUp, PgDn, Home, End,
// F8, Ctrl, Tab, Backspace.
constexpr std::int32_t kKeys[16] = {0, 72, 80, 75, 77, 28, 1, 57, 73, 81, 71, 79, 66, 29, 15, 14};
constexpr std::int32_t kEsc = 1;
constexpr double kMultipliers[8] = {1.0, 0.0, -1.0, 0.5, 2.0, std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(), -1e30};

std::int32_t value(Reader& in) {
  const std::uint8_t s = in.byte();
  if (s < 32) return kEdges[s];
  if (s < 224) return std::int32_t(s) - 128;
  std::uint32_t v = 0;
  for (int i = 0; i < 4; i++) v |= std::uint32_t(in.byte()) << (8 * i);
  return static_cast<std::int32_t>(v);
}

std::string name(Reader& in) {
  std::string s;
  for (std::int32_t n = in.byte() % 12; n > 0; n--) s += char(in.byte());
  return s;
}

// Two bytes, little-endian.
std::int32_t word_index(Reader& in) {
  const std::int32_t low = in.byte();
  return low | std::int32_t(in.byte()) << 8;
}

// One of kMultipliers.
float multiplier(Reader& in) { return float(kMultipliers[in.byte() % 8]); }

// ---- The scripted frames -----------------------------------------------

struct Script {
  std::uint8_t key[kFrames] = {}, at[kFrames] = {};
  int frame = 0;
} g_script;
std::int32_t g_key = 0, g_buttons = 0, g_x = 0, g_y = 0;

// Every present moves to the next frame's input; past the script Esc is
// tapped every other frame.
std::int32_t present(Surface*, BackendPalette*) {
  const int k = g_script.frame++;
  g_key = 0;
  g_buttons = 0;
  if (k < kFrames) {
    g_key = kKeys[g_script.key[k] & 15];
    g_buttons = (g_script.key[k] >> 4) & 3;
    g_x = (g_script.at[k] & 15) * 20 + 5;
    g_y = (g_script.at[k] >> 4) * 12 + 5;
  } else if (k % 2 == 0) {
    g_key = kEsc;
  }
  check(k < kFrames + kGiveUp);
  return 0;
}

void keybits(std::int32_t* keys) {
  for (std::int32_t k = 0; k < KEYBITS_SIZE; k++) keys[k] = 0;
  if (g_key) keys[g_key] = 3;
  g_key = 0;
}

void mousebits(std::int32_t* x, std::int32_t* y, std::int32_t* wheel, std::int32_t* buttons, std::int32_t* clicks) {
  *x = g_x;
  *y = g_y;
  *wheel = 0;
  *buttons = g_buttons;
  *clicks = g_buttons;
  g_buttons = 0;
}

WindowState g_window{WINDOWSTATE_SZ, -1, 0, 0, -1, XYPair{320, 200}, 1};

void set_up_graphics_once() {
  static const bool done = [] {
    BackendProcs p = default_backend_procs();
    p.gfx_present = present;
    p.gfx_setpal = [](const RGBcolor*) {};
    p.gfx_windowtitle = [](const char*) {};
    p.gfx_close = [] {};
    p.gfx_getwindowstate = []() -> WindowState* { return &g_window; };
    p.io_keybits = keybits;
    p.io_mousebits = mousebits;
    install_backend_procs(p);
    install_input_hooks();
    for (int i = 0; i < 4; i++) {
      Frame* f = frame_new(320, 200, 1, true);
      register_page(f);
      frame_unload(&f);
    }
    std::atexit(unload_all_pages);
    set_window_size_state({320, 200});
    std::vector<std::int32_t> font(FONT_BITMAP_WORDS);
    get_default_font(font.data());
    rebuild_fonts(font.data());
    return true;
  }();
  (void)done;
}

// ---- The game made of the input ---------------------------------------------

void read_gen(Reader& in) {
  for (std::int32_t n = in.byte() % 24; n > 0; n--) {
    const std::int32_t w = word_index(in) % gen().count();
    gen()[w] = value(in);
  }
}

void read_items(Reader& in) {
  const std::int32_t count = in.byte() % 9;
  gen()[82] = count - 1;
  SETBINSIZE(binITM, kItemWords * 2);
  for (std::int32_t id = 0; id < count; id++) {
    std::vector<int> r(std::size_t(std::max(kItemWords, item_array_size())), 0);
    const std::string text = name(in);
    r[0] = std::int32_t(text.size());
    for (std::size_t i = 0; i < text.size(); i++) r[1 + i] = static_cast<unsigned char>(text[i]);
    for (std::int32_t n = in.byte() % 24; n > 0; n--) {
      const std::size_t w = in.byte() % kItemWords;
      r[w] = value(in);
    }
    saveitemdata(r, id);
  }
}

void read_attacks(Reader& in) {
  const std::int32_t count = in.byte() % 7;
  gen()[34] = count - 1;
  for (std::int32_t id = 0; id < count; id++) {
    std::vector<int> r(std::size_t(attack_array_size()), 0);
    const std::string text = name(in);
    r[24] = std::int32_t(text.size());
    for (std::size_t i = 0; i < text.size() && 26 + i < r.size(); i++) r[26 + i] = static_cast<unsigned char>(text[i]);
    for (std::int32_t n = in.byte() % 24; n > 0; n--) {
      const std::size_t w = std::size_t(word_index(in)) % r.size();
      r[w] = value(in);
    }
    save_attack_record(r, id);
  }
}

// The hero's battle menus: "menu" children of a kind (or "foo" ones),
// the spell kinds with a list number of the input's.
void read_battle_menus(Reader& in, HeroDefinition& d) {
  RELOAD::ReloadNode* menus = d.node ? RELOAD::ChildByName(d.node, "battle_menus") : nullptr;
  const std::uint8_t count = in.byte();
  if (!menus || count < 128) return;  // the default menus
  RELOAD::FREECHILDREN(menus);
  static const char* const kKinds[4] = {"spells", "weapon", "items", "spells"};
  for (std::int32_t n = (count - 128) % 9; n > 0; n--) {
    const std::uint8_t b = in.byte();
    RELOAD::ReloadNode* menu = RELOAD::AppendChildNode(menus, b & 1 ? "foo" : "menu");
    RELOAD::ReloadNode* kind = RELOAD::AppendChildNode(menu, "kind");
    RELOAD::ReloadNode* v = RELOAD::AppendChildNode(kind, kKinds[(b >> 1) & 3]);
    if (v && (b & 8)) RELOAD::SetNodeInteger(v, value(in));
  }
}

void read_heroes(Reader& in) {
  const std::int32_t count = in.byte() % 5;
  gen()[35] = count - 1;
  for (std::int32_t id = 0; id < count; id++) {
    HeroDefinition d(id);
    d.name = name(in);
    for (std::int32_t k = 0; k < kHeroSpellLists; k++) {
      d.list_names[std::size_t(k)] = name(in);
      d.list_types[std::size_t(k)] = in.byte() % 3;
    }
    for (std::int32_t n = in.byte() % 12; n > 0; n--) {
      const std::size_t list = in.byte() % kHeroSpellLists;
      SpellSlot& s = d.spell_lists[list][in.byte() % kHeroSpellSlots];
      s.attack = value(in);
      s.learn = value(in);
    }
    for (std::int32_t n = in.byte() % 4; n > 0; n--) {
      const std::size_t element = in.byte() % kMaxElements;
      d.elements[element] = multiplier(in);
    }
    for (std::int32_t& word : d.bits) word = word_index(in);
    d.default_weapon = value(in);
    for (std::int32_t n = in.byte() % 4; n > 0; n--) {
      const std::size_t stat = in.byte() % kHeroStats;
      const bool at_max = in.byte() & 1;
      (at_max ? d.stats_at_max : d.stats_at_zero)[stat] = value(in);
    }
    read_battle_menus(in, d);
    save_hero_definition(d, id);
  }
}

void read_party(Reader& in) {
  for (std::int32_t n = in.byte() % 8; n > 0; n--) {
    HeroState& h = party()[in.byte() % (party().last() + 1)];  // the party is 0-based
    h.id = value(in);
    h.name = name(in);
    for (std::int32_t k = in.byte() % 16; k > 0; k--) {
      const std::size_t stat = in.byte() % kStatCount;
      const std::uint8_t which = in.byte();
      (which % 3 == 0 ? h.stats.cur : which % 3 == 1 ? h.stats.max : h.stats.base)[stat] = value(in);
    }
    for (std::int32_t& e : h.equipment) e = value(in);
    for (std::int32_t k = in.byte() % 4; k > 0; k--) {
      const std::size_t level = in.byte() % 8;
      h.level_mp[level] = value(in);
    }
    h.lev = value(in);
    h.exp = value(in);
    h.exp_next = value(in);
    h.def_wep = value(in);
    for (std::int32_t k = in.byte() % 6; k > 0; k--) {
      const std::size_t list = in.byte() % 4, entry = in.byte() % 24;
      h.spell_lists[list][entry] = value(in);
    }
    const std::uint8_t bits = in.byte();
    h.locked = bits & 1 ? -1 : 0;
    h.rename_on_status = bits & 2 ? -1 : 0;
    for (std::int32_t k = in.byte() % 3; k > 0; k--) {
      const std::size_t element = in.byte() % 64;
      h.elements[element] = multiplier(in);
    }
  }
}

void read_inventory(Reader& in) {
  for (std::int32_t n = in.byte() % 32; n > 0; n--) {
    const std::int32_t slot = word_index(in) % 600;
    InventorySlot& s = inventory()[slot];
    s.id = value(in);
    s.num = value(in);
    s.used = s.id >= 0;
  }
  for (std::int32_t slot = 0; slot <= inventory().last(); slot++) update_inventory_caption(slot);
}

// A collection file of the kind holding one bare container.
void write_bare_collection(std::int32_t kind) {
  Slice* root = NewSliceByType(slContainer, nullptr, 0);
  if (!root) return;
  NewSliceByType(slContainer, root, 0);
  SliceSaveToFile(root, slice_collection_path(kind, 0));
  DeleteSlice(root);
}

// ---- Asking the screens' parts directly -------------------------------------

void sort_every_mode() {
  const std::int32_t kept = gen()[190];
  for (std::int32_t mode : {0, 1, 2, 3, 7, kept}) {
    gen()[190] = mode;
    sort_inventory();
    for (std::int32_t item = -1; item <= 10; item++) item_sort_key(item, mode);
  }
  gen()[190] = kept;
}

void item_planks() {
  ItemScreenState s;
  item_screen_open(s);
  if (!s.planks.m) return;
  for (Slice* sl = s.planks.m; sl; sl = NextSliceInTree(sl, s.planks.m)) {
    if (sl->Lookup != lookup::plank_holder) continue;
    const std::int32_t slot = sl->Extra[0];
    for (std::int32_t other : {slot, 600, -1, INT32_MAX}) {
      sl->Extra[0] = other;
      update_item_plank(s, sl);
    }
    sl->Extra[0] = slot;
  }
  s.reselect = true;
  item_screen_refresh(s);
  item_screen_use_action(s);
  item_screen_tick(s);
}

void equipment_lists() {
  for (std::int32_t hero = 0; hero < 4; hero++) {
    if (party()[hero].id < 0) continue;
    EquipScreen s;
    s.hero = hero;
    read_equip_texts(s);
    rebuild_equip_screen(s);
    for (std::int32_t slot = 0; slot < 5; slot++) {
      equip_slot_enterable(s, slot);
      s.slot = slot;
      s.mode = 1;
      const std::int32_t rows = std::int32_t(s.lists[std::size_t(slot)].size());
      s.items.last = rows;
      for (std::int32_t pt = 0; pt <= rows; pt++) {
        s.items.pt = pt;
        equip_row_item(s, pt);
        equip_item_row_caption(s, pt);
        compute_equip_preview(s);
        refresh_equip_info(s);
        equip_stat_rows(s);
      }
    }
  }
}

void spell_grids() {
  for (std::int32_t hero : {0, 1, 2, 3, 4, -1}) {
    SpellsScreenState s;
    s.hero = hero;
    spells_menu_refresh_hero(s);
    for (std::int32_t list = 0; list <= s.last_list && list < 5; list++) {
      s.list_cursor = list;
      spells_menu_refresh_list_if_spell_list(s);
    }
  }
}

void status_codes() {
  HeroesReldHeld held;
  static const char* const kCodes[] = {
      "HERONAME", "LEVLABEL", "LEV",  "EXPLABEL", "EXPCUR", "EXPNEXT", "EXPNEED", "FORNEXT",   "LEVMPLABEL",
      "ELEMENTS", "MONEY",    "LMP0", "LMP1",     "LMP8",   "LMP9",    "LMP",     "LMP99999999999",
      "LMP-1",    "hpcur",    "HPMAX", "MPBASE",  "HITXLABEL", "ATKCUR", "FOCUSMAX", "HP", "nothing"};
  for (std::int32_t slot : {0, 1, 2, 3, 4, 40, -1}) {
    InsertCodeArgs args;
    args.arg0 = slot;
    for (const char* code : kCodes) {
      std::string text = code;
      status_screen_insert_code(code, text, args);
    }
    for (std::int32_t stat = -1; stat <= kStatCount; stat++) {
      args.arg1 = stat;
      for (const char* code : {"LABEL", "CUR", "MAX", "BASE", "x"}) {
        std::string text;
        status_stat_plank_insert_code(code, text, args);
      }
      StatCodeName(stat);
    }
    hero_elements_text(slot);
    StatusScreenState st;
    SliceTree tree(NewSliceByType(slSpecial, nullptr, 0));
    st.root = tree.get();
    st.hero = slot;
    if (st.root) {
      load_slice_collection(st.root, collection_kind::status_screen, 0);
      refresh_status_screen(st);
    }
  }
  for (double m : kMultipliers) element_effect_text("Fire", m);
}

void reserve_lists() {
  for (bool team : {false, true}) {
    HeroSwapMenuState s;
    s.team_mode = team;
    s.reserve.pt = -1;
    build_reserve_list(s);
    draw_hero_swap_menu(s, vpage);
  }
}

// ---- The screens on the script ----------------------------------------------

// arg: the party slots of the equipment, spells and status screens; the
// picker casts attack arg[0] from slot arg[1], then teaches spell arg[2].
void run_screens(std::uint8_t which, const std::int32_t arg[3]) {
  if (which & 1) items_menu();
  if (which & 2) equip_menu(arg[0], true);
  if (which & 4) spells_menu(arg[1]);
  if (which & 8) status_screen(arg[2]);
  if (which & 16) hero_swap_menu(false);
  if (which & 32) hero_swap_menu(true);
  if (which & 64) use_attack_outside_battle(arg[0], -1, arg[1], "Fuzz", 0, true);
  if (which & 128) use_attack_outside_battle(-1, arg[2], -1, "", 36, (which & 1) != 0);
}

void reset_everything(const std::string& game) {
  reset_screens_floor_state();
  reset_menus_floor_state();
  reset_game_floor_state();
  reset_heroes_state();
  reset_record_caches();
  close_lazyclosed_files();
  clear_binsize_cache();
  std::error_code ec;
  std::filesystem::remove_all(game, ec);
  std::filesystem::create_directories(game, ec);
  check(!ec);
  game_session().working_folder = game;
  game_session().archinym = "t";
  // The game's own collections are looked for in its folder.
  GameFileHooks files = game_file_hooks();
  files.working_dir = [] { return game_session().working_folder; };
  files.game_base = [] { return game_session().working_folder + "/" + game_session().archinym; };
  set_game_file_hooks(files);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string game = fuzzfiles::folder().file("game");
  fuzzworld::set_up_once();
  reset_everything(game);
  set_up_graphics_once();
  for (int i = 0; i < kUiColourCount; i++) uilook()[std::size_t(i)] = 16 + i;
  init_slices();
  install_game_hooks();
  install_menus_hooks();
  install_party_hooks();
  install_slice_insert_codes();
  install_screens_hooks();

  Reader in{data, size};
  // 24 slots unless the input's general words say otherwise.
  gen()[85] = 23;
  read_items(in);
  read_attacks(in);
  read_heroes(in);
  read_gen(in);
  read_party(in);
  read_inventory(in);
  const std::uint8_t options = in.byte();
  static bool mouse_menus = false;
  mouse_menus = options & 1;
  GameLoopHooks loop = game_loop_hooks();
  loop.read_gen_bool = [](const std::string& path) { return path == "/mouse/mouse_menus" && mouse_menus; };
  set_game_loop_hooks(loop);
  if (options & 2) write_bare_collection(collection_kind::item_plank);
  if (options & 4) write_bare_collection(collection_kind::item_screen);
  const std::uint8_t which = in.byte();
  std::int32_t arg[3];
  for (std::int32_t& a : arg) a = value(in);
  g_script = Script{};
  for (int k = 0; k < kFrames; k++) {
    g_script.key[k] = in.byte();
    g_script.at[k] = in.byte();
  }

  sort_every_mode();
  item_planks();
  equipment_lists();
  spell_grids();
  status_codes();
  reserve_lists();
  g_script.frame = 0;
  run_screens(which, arg);
  return 0;
}
