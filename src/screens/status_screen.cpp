/*
 * Runs a hero's status page as a loop over a slice tree. status_screen owns the tree and handles
 * input, drawing and waiting, while refresh_status_screen turns the party's current state into
 * texts, hidden slices, sprites and planks, so it has to run again after a change of hero, name or
 * page size. Texts are filled by two callbacks, one for codes that name their stat and one for
 * planks that are given it, and both end in stat_value_text. Heroes are looked up through hero_in,
 * whose null for an empty slot lets the callers stop early.
 */
#include "screens/screen_slots.h"
#include "screens/status_screen.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <span>
#include <vector>

#include "core/debuglog.h"
#include "core/hook_tables.h"
#include "core/numeric.h"
#include "game/display.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/menus/menu_screens.h"
#include "game/party/elements.h"
#include "game/party/experience.h"
#include "game/party/hero_spells.h"
#include "game/party/outside_battle.h"
#include "game/world_seams.h"
#include "gamedata/general.h"
#include "gamedata/heroes.h"
#include "gamedata/names.h"
#include "gamedata/session.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/input/text_input.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "graphics/pages/window.h"
#include "menus/captions.h"
#include "menus/gen_settings.h"
#include "menus/menu_mouse.h"
#include "menus/menu_nav.h"
#include "menus/value_editors.h"
#include "screens/screen_input.h"
#include "slices/planks.h"
#include "slices/slice.h"
#include "slices/slice_collections.h"
#include "slices/slice_draw.h"
#include "slices/slice_geometry.h"
#include "slices/slice_lookup.h"
#include "slices/slice_types.h"
#include "tools/tools_floor.h"

namespace {

using namespace screens;

constexpr std::int32_t kScF8 = 66;
constexpr std::int32_t kHeroSprite = 0, kWalkaboutSprite = 4, kPortraitSprite = 8;
constexpr std::int32_t kLevelMpCounters = 8;
// The position in this table is the stat's number, which also indexes the cur, max and base
// arrays, so the order must not change. No code is the beginning of another, which lets a prefix
// test pick the stat out of "HPCUR".
constexpr std::array<const char*, kStatCount> kStatCodes = {"HP",    "MP",    "ATK",   "AIM", "DEF",   "DODGE",
                                                            "MAGIC", "WILL",  "SPEED", "CTR", "FOCUS", "HITX"};


// toupper is undefined for negative values other than EOF, so each char goes through unsigned char
// first.
std::string upper(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Null for a slot outside the party and for one whose id is negative, so a caller that gets a
// pointer may read the hero without further tests.
const HeroState* hero_in(std::int32_t slot) {
  if (!party().holds(slot) || party()[slot].id < 0) return nullptr;
  return &party()[slot];
}

std::string stat_name(std::int32_t stat) {
  std::vector<std::string> names;
  get_stat_names(names);
  return stat >= 0 && std::size_t(stat) < names.size() ? names[std::size_t(stat)] : std::string();
}

// The number after "LMP" as an integer, 0 when the rest is not one; a
// number too long for the counters is no counter either.
std::int32_t level_mp_number(const std::string& rest) {
  // Nine digits reach at most 999999999, which fits in 32 bits; a tenth could overflow n in the
  // loop below.
  if (rest.empty() || rest.size() > 9) return 0;
  std::int32_t n = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The stat's LABEL, CUR, MAX or BASE; false for another suffix.
bool stat_value_text(const HeroState& h, std::int32_t stat, const std::string& suffix, std::string& text) {
  // The stat indexes the arrays unchecked: callers must pass 0 to kStatCount - 1, as the loop over
  // kStatCodes and the range test on arg1 do.
  const std::size_t s = std::size_t(stat);
  if (suffix == "LABEL")
    text = stat_name(stat);
  else if (suffix == "CUR")
    text = std::to_string(h.stats.cur[s]);
  else if (suffix == "MAX")
    text = std::to_string(h.stats.max[s]);
  else if (suffix == "BASE")
    text = std::to_string(h.stats.base[s]);
  else
    return false;
  return true;
}

// The search goes on after the inserted text, so a replacement that contains the marker is not
// expanded again and the loop ends. The marker must not be empty, since an empty one matches
// everywhere.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The hero's stat codes, LMP codes and the screen's own words.
bool hero_code_text(const std::string& code, std::string& text, std::int32_t slot, const HeroState& h) {
  if (code == "HERONAME") {
    text = h.name;
  } else if (code == "LEVLABEL") {
    text = short_name_from_table(43, "Level", 10);
  } else if (code == "LEV") {
    text = std::to_string(h.lev);
  } else if (code == "EXPLABEL") {
    text = short_name_from_table(33, "Experience", 10);
  } else if (code == "EXPCUR") {
    text = std::to_string(h.exp);
  } else if (code == "EXPNEXT") {
    text = std::to_string(h.exp_next);
  } else if (code == "EXPNEED") {
    // The subtraction is done in 64 bits and then clamped, as two extreme 32-bit values could
    // overflow. With 100 for the next level and 30 gained, the text is "70".
    text = std::to_string(saturate_int32(std::int64_t(h.exp_next) - std::int64_t(h.exp)));
  } else if (code == "FORNEXT") {
    text = short_name_from_table(47, "for next", 10);
  } else if (code == "LEVMPLABEL") {
    text = short_name_from_table(160, "Level MP", 20);
  } else if (code == "ELEMENTS") {
    text = hero_elements_text(slot);
  } else if (code == "MONEY") {
    text = money_text(play_state().money);
  } else if (code.rfind("LMP", 0) == 0) {
    // Levels count from 1 in the codes and from 0 in the array: "LMP3" reads level_mp[2]. "LMP",
    // "LMP0", "LMP9" and "LMPX" all fail the range test and count as unknown codes.
    const std::int32_t level = level_mp_number(code.substr(3));
    if (level < 1 || level > kLevelMpCounters) return false;
    text = std::to_string(h.level_mp[std::size_t(level - 1)]);
  } else {
    return false;
  }
  return true;
}

// The tree owns the slices and state.root merely points into it, so the two are kept together for
// the length of one run.
struct ScreenRun {
  StatusScreenState state;
  SliceTree tree;
};

void set_hidden(Slice* root, std::int32_t code, bool hide) { HIDE_SLICES_BY_LOOKUP_CODE(root, code, hide ? -1 : 0); }

// Use or a left click: the next page; on the way back to the first, and
// without pages at all, renaming where the hero allows it. True when the
// screen ends.
bool act(StatusScreenState& s, bool& refresh) {
  if (Slice* pages = LookupSlice(lookup::status_page_select, s.root)) {
    SelectSliceNext(pages, true);
    sound(kGenCursorSound);
    // An index other than 0 after the step means a later page is now showing, and the screen
    // stays. Index 0 means the pages have come round to the first, and control falls through to
    // renaming.
    const SelectSliceData* d = GetSelectSliceData(pages);
    if (d && d->index != 0) return false;
  }
  const HeroState* h = hero_in(s.hero);
  if (!h || !h->rename_on_status) return false;
  world_seams().rename_hero(s.hero);
  // The name may have changed, so the texts are expanded again. Keys are then sampled anew, and a
  // Cancel found in that sample closes the status screen too.
  refresh = true;
  SETKEYS(false);
  return fired(kCancel);
}

}  // namespace

std::string StatCodeName(std::int32_t stat) {
  if (stat < 0 || stat >= kStatCount) {
    debug("StatCodeName: invalid stat number " + std::to_string(stat));
    return "???";
  }
  return kStatCodes[std::size_t(stat)];
}

bool is_active_party_slot(std::int32_t slot) { return slot >= 0 && slot <= 3; }

// Tries the fixed words first, then each stat code as a prefix with the rest as suffix: "hpcur"
// becomes "HPCUR", matches "HP" and leaves "CUR", giving stats.cur[0]. The definition is loaded
// once both parts match, since only then does the hidden flag matter.
void status_screen_insert_code(const std::string& raw, std::string& text, const InsertCodeArgs& args) {
  const HeroState* h = hero_in(args.arg0);
  if (!h) return;
  const std::string code = upper(raw);
  if (hero_code_text(code, text, args.arg0, *h)) return;
  HeroDefinition definition(h->id);
  bool loaded = false;
  for (std::int32_t stat = 0; stat < kStatCount; ++stat) {
    const std::string name = kStatCodes[std::size_t(stat)];
    if (code.rfind(name, 0) != 0) continue;
    std::string value;
    if (!stat_value_text(*h, stat, code.substr(name.size()), value)) continue;
    if (!loaded) load_hero_definition(definition, h->id);
    loaded = true;
    // A hidden stat keeps the text it came with, but the search still ends here because the code
    // has been recognised.
    if (!stat_is_hidden(definition, stat)) text = value;
    return;
  }
}

// The plank already knows its stat from arg1, so the code is just the suffix, such as "LABEL" or
// "CUR". Whether the stat is hidden is not asked here: refresh_status_screen appends no plank for
// a hidden one.
void status_stat_plank_insert_code(const std::string& code, std::string& text, const InsertCodeArgs& args) {
  const HeroState* h = hero_in(args.arg0);
  if (!h || args.arg1 < 0 || args.arg1 >= kStatCount) return;
  std::string value;
  if (stat_value_text(*h, args.arg1, upper(code), value)) text = value;
}

std::string element_effect_text(const std::string& name, double m) {
  // A multiplier that is no number says nothing about the element.
  if (!std::isfinite(m)) return "";
  std::string text;
  // The order of the tests matters. Values within 0.000005 of zero count as immune before the sign
  // is looked at, so -0.000001 is not taken for absorbing, and the test for below 1 can rely on
  // negatives being gone.
  if (std::fabs(m) < 0.000005)
    text = short_name_from_table(168, "Immune to $E", 30);
  else if (m < 0)
    text = short_name_from_table(171, "Absorb $E", 30);
  else if (m < 1)
    text = short_name_from_table(165, "Strong to $E", 30);
  else if (m > 1)
    text = short_name_from_table(162, "Weak to $E", 30);
  else
    return "";
  // The caption may use any of four views of the multiplier. For 1.5, $D is 1.5, $X the 0.5 above
  // normal, $R -0.5 and $A -1.5; for 0.25, $R is the 0.75 resisted; for -0.5, $A is the 0.5
  // absorbed.
  const double d = m, x = m - 1, r = 1 - m, a = -m;
  text = replace_all(text, "$E", name);
  text = replace_all(text, "$D", float_edit_text(d, 3));
  text = replace_all(text, "$X", float_edit_text(x, 3));
  text = replace_all(text, "$R", float_edit_text(r, 3));
  return replace_all(text, "$A", float_edit_text(a, 3));
}

std::string hero_elements_text(std::int32_t hero) {
  std::vector<std::string> names;
  get_element_names(names);
  std::array<float, kMaxElements> resists{};
  if (hero_in(hero)) hero_elemental_resists(std::span<float>(resists), hero);
  const std::size_t count = std::min(names.size(), resists.size());
  std::string lines;
  // Without a hero the resists stay at zero, which would read as immune to every element. The hero
  // test in the loop condition prevents that and leads to the "No Elemental Effects" caption
  // instead.
  for (std::size_t e = 0; e < count && hero_in(hero); ++e) {
    const std::string line = element_effect_text(names[e], resists[e]);
    if (!line.empty()) lines += line + "\n";
  }
  if (lines.empty()) return short_name_from_table(130, "No Elemental Effects", 30);
  std::string header = short_name_from_table(302, "Elemental Effects:", 30);
  if (!header.empty()) header += "\n";
  return header + lines;
}

void refresh_status_screen(StatusScreenState& s) {
  if (!s.root) return;
  // Every stat code asks for the hero's definition: the file is read once.
  HeroesReldHeld held;
  // The old planks go first; otherwise each refresh would append another set below the last one.
  PLANK_MENU_CLEAR(s.root, lookup::status_statlist);
  InsertCodeArgs args;
  args.callback = status_screen_insert_code;
  args.arg0 = s.hero;
  EXPAND_SLICE_TEXT_INSERT_CODES(s.root, args);
  const HeroState* h = hero_in(s.hero);
  if (!h) return;
  HeroDefinition definition(h->id);
  load_hero_definition(definition, h->id);
  set_hidden(s.root, lookup::status_hide_if_no_hp, stat_is_hidden(definition, 0));
  // MP hides for two separate reasons: the hero has no maximum MP, or the definition hides the
  // stat. HP, above, depends on the definition alone.
  set_hidden(s.root, lookup::status_hide_if_no_mp, h->stats.max[1] <= 0 || stat_is_hidden(definition, 1));
  set_hidden(s.root, lookup::status_hide_if_no_lmp, !hero_uses_lmp(s.hero));
  set_hidden(s.root, lookup::status_hide_if_max_lev, h->lev >= level_cap());
  set_hidden(s.root, lookup::status_hide_if_no_portrait, h->portrait.pic < 0);
  SET_SPRITES_BY_LOOKUP_CODE(s.root, lookup::status_portrait, kPortraitSprite, h->portrait.pic, h->portrait.pal);
  SET_SPRITES_BY_LOOKUP_CODE(s.root, lookup::status_walkabout, kWalkaboutSprite, h->walkabout.pic, h->walkabout.pal);
  SET_SPRITES_BY_LOOKUP_CODE(s.root, lookup::status_battlesprite, kHeroSprite, h->in_battle.pic, h->in_battle.pal);
  if (!LookupSlice(lookup::status_statlist, s.root)) return;
  InsertCodeArgs plank;
  plank.callback = status_stat_plank_insert_code;
  plank.arg0 = s.hero;
  // Starts at 2 because HP and MP, stats 0 and 1, have slices of their own that are hidden or
  // shown above. The same argument block serves each plank, with arg1 changed before the append.
  for (std::int32_t stat = 2; stat < kStatCount; ++stat) {
    if (stat_is_hidden(definition, stat)) continue;
    plank.arg1 = stat;
    PLANK_MENU_APPEND(s.root, lookup::status_statlist, collection_kind::label_value_plank, plank);
  }
}

void status_screen(std::int32_t hero) {
  ScreenRun run;
  run.state.hero = hero;
  run.tree.reset(NewSliceByType(slSpecial, nullptr, 0));
  Slice* root = run.tree.get();
  run.state.root = root;
  root->Fill = -1;
  RefreshSliceScreenPos(root);
  // Taken before the loop first draws, so that each frame can start from the picture the screen
  // was opened over.
  const KeptScreen background;
  load_slice_collection(root, collection_kind::status_screen, 0);
  refresh_status_screen(run.state);
  show_virtual_gamepad();
  sound(kGenAcceptSound);
  SETKEYS(false);
  const bool mouse_menus = mouse_menus_enabled();
  XYPair size{};
  // Records the starting size. The result is ignored because the tree has just been refreshed;
  // later calls compare against this size.
  page_size_changed(&size, vpage);
  while (true) {
    schedule_tick(tick_length(), 0);
    SETKEYS(false);
    game_loop_hooks().update_playtime();
    // Clicks count when they complete, as in every screen: a press that
    // closed the screen would leave its release to the menu beneath.
    const MouseState& mouse = get_mouse_state();
    if (fired(kCancel) || tools_headless_end() || (mouse_menus && screens::right_click(mouse))) break;
    bool refresh = false;
    if ((fired(kUse) || (mouse_menus && screens::left_click(mouse))) && act(run.state, refresh)) break;
    // The test is on the slot the screen was opened with, not the one now shown: opened for a slot
    // above 3, the screen stays on that hero. Left wins when both keys fire in one tick.
    if (is_active_party_slot(hero) && (fired(kLeft) || fired(kRight))) {
      run.state.hero = next_party_hero(run.state.hero, fired(kLeft) ? -1 : 1);
      refresh = true;
      sound(kGenCursorSound);
    }
    // The slice editor has no place in a game run; the key still redraws.
    if (fired(kScF8)) refresh = true;
    // The screen keeps its own record of the size, leaving the game's
    // resize latch for the map's display.
    if (page_size_changed(&size, vpage)) refresh = true;
    // The handlers above just raise the flag, so several changes in one tick cost a single
    // refresh, done before the tree is drawn.
    if (refresh) refresh_status_screen(run.state);
    copy_page(background.page, vpage);
    DrawSlice(root, vpage);
    setvispage(vpage);
    DOWAIT();
  }
  sound(kGenCancelSound);
  SETKEYS(false);
}

void install_status_screen_hooks() {
  screens::fill_slot(&MenuScreenHooks::status_screen, status_screen);
}

void reset_status_screen_state() {
  screens::clear_slot(&MenuScreenHooks::status_screen, status_screen);
}
